// farhaven-pack: the asset tool (list, unpack, pack, link).
#include "pack_tool.h"

int main(int argc, char** argv) {
  return RunPackTool(argc, argv);
}

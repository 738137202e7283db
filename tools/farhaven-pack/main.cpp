// farhaven-pack: the asset tool (list, unpack, pack, link).
#include <string>
#include <vector>

#include "host/host_system.h"
#include "pack_tool.h"

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  std::vector<std::string> args = CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return RunPackTool(int(args.size()), pointers.data());
}

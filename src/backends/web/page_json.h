// The program's reports to the page are JSON objects, written here and read
// with JSON.parse in site/bridge.js. Names are the program's own; text values
// are escaped, so a chapter or hash can never break the object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class JsonObject {
 public:
  JsonObject& Add(std::string_view name, std::string_view text) {
    Name(name);
    Quoted(text);
    return *this;
  }
  JsonObject& Add(std::string_view name, const char* text) {
    return Add(name, std::string_view(text));
  }
  JsonObject& Add(std::string_view name, uint64_t number) {
    Name(name);
    out_ += std::to_string(number);
    return *this;
  }
  JsonObject& Add(std::string_view name, bool value) {
    Name(name);
    out_ += value ? "true" : "false";
    return *this;
  }
  // A number with `decimals` places (no exponent: the page's figures are small).
  JsonObject& Add(std::string_view name, double number, int decimals) {
    Name(name);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    out_ += text;
    return *this;
  }
  // An array of objects, each already written.
  template <typename Objects>
  JsonObject& AddArray(std::string_view name, const Objects& objects) {
    Name(name);
    out_ += '[';
    bool first = true;
    for (const JsonObject& object : objects) {
      if (!first) out_ += ',';
      out_ += object.Text();
      first = false;
    }
    out_ += ']';
    return *this;
  }
  std::string Text() const { return out_ + '}'; }

 private:
  void Name(std::string_view name) {
    out_ += out_.size() > 1 ? "," : "";
    Quoted(name);
    out_ += ':';
  }
  void Quoted(std::string_view text) {
    out_ += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
        out_ += escaped;
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }
  std::string out_ = "{";
};

// carbook-tool: the command-line companion of Carbook, one verb per
// operation of the table store and a few on the registry as a whole (the
// verb table in verb_table.cpp). Texts are UTF-8 here and Windows-1251 in
// the files.

#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "args.h"
#include "verb_table.h"
#include "verbs.h"

namespace {

#ifdef _WIN32
// UTF-8 of one wide argument; a lone surrogate becomes U+FFFD, which no
// table can hold, so it is refused rather than written.
std::string utf8(const wchar_t* wide) {
  std::string out;
  for (; *wide != 0; ++wide) {
    char32_t c = static_cast<char16_t>(*wide);
    if (c >= 0xD800 && c <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(*++wide) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
#endif

int run(const std::vector<std::string>& arguments) {
  tool::Args args;
  std::string error;
  if (!tool::parseArgs(arguments, args, error)) return tool::usageError(error);
  if (args.help) {
    std::cout << tool::helpText();
    return tool::kOk;
  }
  if (args.operands.empty()) {
    std::cerr << tool::helpText();
    return tool::kUsage;
  }
  return tool::runVerb(args);
}

// Whatever a verb lets escape (no memory left, a failure of the library) is
// told, with status 1: the tool never ends in an abort.
template <class Arguments>
int guarded(const Arguments& make) {
  try {
    return run(make());
  } catch (const std::bad_alloc&) {
    std::cerr << "carbook-tool: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "carbook-tool: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "carbook-tool: an unexpected failure\n";
  }
  return tool::kFailed;
}

}  // namespace

#ifdef _WIN32
// Windows hands a program its narrow arguments in the ANSI code page, which
// turns Cyrillic into question marks under a Western one; the wide arguments
// are whole, and the tool reads them as UTF-8 like everywhere else.
int wmain(int argc, wchar_t** argv) {
  return guarded([&] {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8(argv[i]));
    return arguments;
  });
}
#else
int main(int argc, char** argv) {
  // Past a file-size limit a write then fails with EFBIG, and the verb says
  // so, instead of the process being killed halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  return guarded([&] { return std::vector<std::string>(argv + 1, argv + argc); });
}
#endif

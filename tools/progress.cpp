/*
 * Draws a one-line bar on stderr, returning to the start of the line for each redraw. The
 * constructor settles once whether to draw, step() redraws only when the whole percentage changes,
 * and the destructor ends the line.
 */
#include "progress.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tool {
namespace {

bool stderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

constexpr int kWidth = 40;  // characters of the bar

}  // namespace

Progress::Progress(const char* what, std::size_t total, std::size_t least)
    : what_(what), total_(total), active_(total >= least && total > 0 && stderrIsTerminal()) {
  if (active_) draw();
}

Progress::~Progress() {
  if (active_) std::fputs("\n", stderr);
}

void Progress::step() {
  ++done_;
  // Testing active_ first also prevents a division by zero, since it is false when total_ is 0.
  if (active_ && static_cast<int>(done_ * 100 / total_) != shown_) draw();
}

void Progress::draw() {
  shown_ = static_cast<int>(done_ * 100 / total_);
  const int filled = static_cast<int>(done_ * kWidth / total_);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kWidth - filled), ' ');
  std::fprintf(stderr, "\r%s [%s] %3d%% (%zu/%zu)", what_, bar.c_str(), shown_, done_, total_);
  std::fflush(stderr);
}

}  // namespace tool

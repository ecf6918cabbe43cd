#pragma once
// A progress bar on the terminal, for work of many steps. Drawn on stderr,
// and only when stderr is a terminal, so logs and pipes get none.

#include <cstddef>

namespace tool {

class Progress {
 public:
  // `what` is the line's label; a bar only when `total` is at least `least`.
  Progress(const char* what, std::size_t total, std::size_t least);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void step();  // one more step done

 private:
  void draw();

  const char* what_;
  std::size_t total_;
  std::size_t done_ = 0;
  int shown_ = -1;  // the percentage on the screen
  bool active_;
};

}  // namespace tool

#pragma once
// One handler per control id and event, per menu command, per timer, and
// one for system commands.

#include <functional>
#include <map>
#include <utility>

namespace ui {

enum class Event { kClick, kSelChange };

class MessageMap {
 public:
  using Handler = std::function<void()>;

  void onClick(int id, Handler h) { controls_[{id, Event::kClick}] = std::move(h); }
  void onSelChange(int id, Handler h) { controls_[{id, Event::kSelChange}] = std::move(h); }
  void onCommand(int command, Handler h) { commands_[command] = std::move(h); }
  // The tick of the dialog's timer `id` (CDialog::SetTimer).
  void onTimer(int id, Handler h) { timers_[id] = std::move(h); }
  // Receives every system command; it passes what it does not handle on to
  // CDialog::DefaultSysCommand.
  void onSysCommand(std::function<void(unsigned)> h) { sysCommand_ = std::move(h); }

  // Runs the handler; false when there is none.
  bool dispatch(int id, Event e) const;
  bool dispatchCommand(int command) const;
  bool dispatchSysCommand(unsigned command) const;
  bool dispatchTimer(int id) const;

 private:
  std::map<std::pair<int, Event>, Handler> controls_;
  std::map<int, Handler> commands_;
  std::map<int, Handler> timers_;
  std::function<void(unsigned)> sysCommand_;
};

}  // namespace ui

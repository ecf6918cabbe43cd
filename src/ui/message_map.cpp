/*
 * Finds a handler by control and event, command or timer id, runs it before returning, and reports
 * only whether one was registered, not what it did.
 */
#include "ui/message_map.h"

namespace ui {

bool MessageMap::dispatch(int id, Event e) const {
  auto it = controls_.find({id, e});
  if (it == controls_.end()) return false;
  it->second();
  return true;
}

bool MessageMap::dispatchCommand(int command) const {
  auto it = commands_.find(command);
  if (it == commands_.end()) return false;
  it->second();
  return true;
}

bool MessageMap::dispatchSysCommand(unsigned command) const {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!sysCommand_) return false;
  sysCommand_(command);
  return true;
}

bool MessageMap::dispatchTimer(int id) const {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second();
  return true;
}

}  // namespace ui

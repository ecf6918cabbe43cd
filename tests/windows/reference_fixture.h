#pragma once
// A reference-list dialog opened on a scratch registry and driven through
// the headless backend as its user would: on the folder, or with
// OnEachBackend on each backend in turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/ids.h"
#include "support/registry_fixture.h"
#include "text/cp1251.h"
#include "ui/backend.h"
#include "ui/headless/headless.h"

namespace reference_test {

namespace r = ids::refs;
using fixture::block;
using fixture::Record;

// A session that can act while a box is up: the moment between a question
// and the writes that follow it.
class Session : public ui::headless::Session {
 public:
  void whileNextBox(std::function<void()> action) { action_ = std::move(action); }
  int messageBox(ui::CDialog& owner, const std::string& text, const std::string& caption,
                 ui::Buttons buttons) override {
    if (action_) std::exchange(action_, nullptr)();
    return ui::headless::Session::messageBox(owner, text, caption, buttons);
  }

 private:
  std::function<void()> action_;
};

// One field of every record, in file order.
inline std::vector<std::string> column(const registry::TableSchema& table, const std::string& field) {
  std::vector<std::string> out;
  for (const Record& record : fixture::read(table)) out.push_back(record.at(field));
  return out;
}

// A box without a caption of its own carries the application's name.
inline std::string untitled(const std::string& text) {
  return text::toUtf8(ui::appName()) + ": " + text;
}

inline const std::string kWriteFailed = "Attention: Не удалось сохранить изменения";
// The reason given for a table's file that is not the registry's table.
inline const std::string kDamaged = " is damaged: it is not the registry's table, and is left as it is";
// The same box, with the store's reason on its second line.
inline std::string writeFailed(const std::string& reason) {
  return kWriteFailed + "\n" + reason;
}
// A read that failed, with its reason.
inline std::string readFailed(const std::string& reason) {
  return "Attention: Не удалось прочитать базу\n" + reason;
}

template <typename Dialog>
class ReferenceTest : public ::testing::Test {
 protected:
  explicit ReferenceTest(fixture::Backend backend = fixture::Backend::kFolder) : dir(backend) {}

  void open() {
    dialog = std::make_unique<Dialog>();
    session.open(*dialog);
    user = std::make_unique<ui::headless::User>(*dialog);
  }

  // Every box shown so far as "caption: text", a question marked "[Yes/No]",
  // each checked to be owned by the dialog; then forgotten.
  std::vector<std::string> boxes() {
    std::vector<std::string> shown;
    for (const auto& box : session.boxes()) {
      EXPECT_EQ(box.owner, dialog.get()) << box.text;
      shown.push_back(box.caption + ": " + box.text +
                      (box.buttons == ui::Buttons::kYesNo ? " [Yes/No]" : ""));
    }
    session.clearBoxes();
    return shown;
  }

  std::vector<std::string> list() const { return user->entries(r::List); }

  fixture::WorkDir dir;
  Session session;
  std::unique_ptr<Dialog> dialog;
  std::unique_ptr<ui::headless::User> user;
};

}  // namespace reference_test

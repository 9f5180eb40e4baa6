#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace minutari::system_test {

// One object of an application as the accessibility bus shows it to assistive technology: a window, a
// button, a text field. Everything is asked of the application anew on each call, so what it returns is
// what the application shows now.
class AccessibleNode {
 public:
  // `handle` is an AtspiAccessible whose reference this node takes over.
  explicit AccessibleNode(void* handle);

  // The AtspiAccessible, for the calls this class does not wrap.
  void* handle() const { return handle_.get(); }

  QString name() const;
  // The role as AT-SPI names it: "push button", "check box", "text", "frame", …
  QString role() const;
  // The accessible description, where Qt puts a widget's tooltip.
  QString description() const;
  // The text of a text field or label; the name for anything without a text.
  QString text() const;
  // Where the caret of a text is; -1 for anything without a text.
  int caretOffset() const;
  // The first selected part of a text; empty when nothing is selected or it has no text.
  QString selectedText() const;
  bool showing() const;
  bool enabled() const;
  bool focused() const;
  bool selected() const;
  bool checked() const;
  bool editable() const;
  QStringList actions() const;
  // Where it shows on the screen; empty when it has no place there.
  QRect extents() const;
  std::vector<AccessibleNode> children() const;
  std::optional<AccessibleNode> parent() const;
  // Whether both stand for the same object of the application.
  bool operator==(const AccessibleNode& other) const { return handle_ == other.handle_; }

  // Runs the action named `action` ("Press", "Toggle", "SetFocus", …), else the first one the object has.
  // True also when the application is still busy with what the action opened (a menu, a dialog).
  bool act(const QString& action = {}) const;
  // A click of the mouse button `button` (1 the left, 3 the right) at its middle, as a person clicks it.
  bool click(int button = 1) const;
  // Replaces the content of an editable text.
  bool setText(const QString& text) const;

  // The first showing object below this one (depth first) for which `match` holds.
  std::optional<AccessibleNode> find(const std::function<bool(const AccessibleNode&)>& match) const;
  std::optional<AccessibleNode> find(const QString& role, const QString& name) const;
  // Every showing object below this one, depth first.
  void walk(const std::function<void(const AccessibleNode&)>& visit) const;

 private:
  std::shared_ptr<void> handle_;
};

// The names of the showing objects of `role` below `root`, depth first.
QStringList namesOf(const AccessibleNode& root, const QString& role);

// Whether a person works the object: a button, a box, a field they can type in, a list or an item of one, a link.
bool isControl(const AccessibleNode& node);

// Waits until a showing object below `root` matches, as a person waits for a window or a button to show.
std::optional<AccessibleNode> waitForObject(const AccessibleNode& root, const std::function<bool(const AccessibleNode&)>& match,
                                            int limitMs);

// Keys as a keyboard sends them to the focused window: `keys` an X key symbol name ("Return", "Escape",
// "Tab", "Down"), after "Control+", "Shift+" or "Alt+" for a key held with it; `text` typed character by
// character.
bool pressKey(const QString& keys);
bool typeText(const QString& text);

// Presses `keys` (the same again does no harm) and waits until `done` shows that they worked, as a person
// watching the screen does; presses them once more when nothing shows. Beside eight busy loops, one key of
// three sent through the accessibility bus in a row once never reached the application's window.
bool pressAndSee(const QString& keys, const std::function<bool()>& done);

}  // namespace minutari::system_test

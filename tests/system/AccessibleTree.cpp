#include "tests/system/AccessibleTree.h"

#include "tests/system/UserSession.h"

#include <X11/Xlib.h>
#include <atspi/atspi.h>

#include <iostream>

namespace minutari::system_test {
namespace {

AtspiAccessible* accessible(const std::shared_ptr<void>& handle) { return static_cast<AtspiAccessible*>(handle.get()); }

// A text libatspi hands over, freed here; a failed call reads as empty.
QString taken(gchar* text, GError* error) {
  if (error) g_error_free(error);
  const QString result = QString::fromUtf8(text);
  g_free(text);
  return result;
}

bool succeeded(gboolean done, GError* error) {
  if (error) g_error_free(error);
  return done;
}

// The interfaces libatspi hands over are objects of their own, released once used.
template <typename Interface>
std::shared_ptr<Interface> interfaceOf(Interface* object) {
  return std::shared_ptr<Interface>(object, [](Interface* held) {
    if (held) g_object_unref(held);
  });
}

// libatspi's error for a call that got no answer in time; its error domain and codes are not public.
bool noReply(const GError& error) {
  constexpr gint ipcError = 1;
  return error.domain == g_quark_from_static_string("atspi_error") && error.code == ipcError;
}

bool hasState(AtspiAccessible* object, AtspiStateType state) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool has = states && atspi_state_set_contains(states, state);
  if (states) g_object_unref(states);
  return has;
}

}  // namespace

AccessibleNode::AccessibleNode(void* handle) : handle_(handle, [](void* held) {
  if (held) g_object_unref(held);
}) {}

QString AccessibleNode::name() const {
  GError* error = nullptr;
  gchar* text = atspi_accessible_get_name(accessible(handle_), &error);
  return taken(text, error);
}

QString AccessibleNode::role() const {
  GError* error = nullptr;
  gchar* text = atspi_accessible_get_role_name(accessible(handle_), &error);
  return taken(text, error);
}

QString AccessibleNode::description() const {
  GError* error = nullptr;
  gchar* text = atspi_accessible_get_description(accessible(handle_), &error);
  return taken(text, error);
}

QString AccessibleNode::text() const {
  const auto content = interfaceOf(atspi_accessible_get_text_iface(accessible(handle_)));
  if (!content) return name();
  GError* error = nullptr;
  gchar* text = atspi_text_get_text(content.get(), 0, -1, &error);
  return taken(text, error);
}

int AccessibleNode::caretOffset() const {
  const auto content = interfaceOf(atspi_accessible_get_text_iface(accessible(handle_)));
  if (!content) return -1;
  GError* error = nullptr;
  const gint offset = atspi_text_get_caret_offset(content.get(), &error);
  if (!error) return offset;
  g_error_free(error);
  return -1;
}

QString AccessibleNode::selectedText() const {
  const auto content = interfaceOf(atspi_accessible_get_text_iface(accessible(handle_)));
  if (!content) return {};
  GError* error = nullptr;
  AtspiRange* range = atspi_text_get_selection(content.get(), 0, &error);
  if (error) {
    g_error_free(error);
    return {};
  }
  const gint start = range->start_offset;
  const gint end = range->end_offset;
  g_free(range);
  if (end <= start) return {};
  gchar* selected = atspi_text_get_text(content.get(), start, end, &error);
  return taken(selected, error);
}

bool AccessibleNode::showing() const { return hasState(accessible(handle_), ATSPI_STATE_SHOWING); }
bool AccessibleNode::enabled() const { return hasState(accessible(handle_), ATSPI_STATE_ENABLED); }
bool AccessibleNode::focused() const { return hasState(accessible(handle_), ATSPI_STATE_FOCUSED); }
bool AccessibleNode::selected() const { return hasState(accessible(handle_), ATSPI_STATE_SELECTED); }
bool AccessibleNode::checked() const { return hasState(accessible(handle_), ATSPI_STATE_CHECKED); }
bool AccessibleNode::editable() const { return hasState(accessible(handle_), ATSPI_STATE_EDITABLE); }

QStringList AccessibleNode::actions() const {
  QStringList names;
  const auto action = interfaceOf(atspi_accessible_get_action_iface(accessible(handle_)));
  if (!action) return names;
  GError* error = nullptr;
  const gint count = atspi_action_get_n_actions(action.get(), &error);
  if (error) g_error_free(error);
  for (gint index = 0; index < count; ++index) {
    GError* nameError = nullptr;
    gchar* actionName = atspi_action_get_action_name(action.get(), index, &nameError);
    names.append(taken(actionName, nameError));
  }
  return names;
}

QRect AccessibleNode::extents() const {
  const auto component = interfaceOf(atspi_accessible_get_component_iface(accessible(handle_)));
  if (!component) return {};
  GError* error = nullptr;
  AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error);
  if (error) g_error_free(error);
  if (!rect) return {};
  const QRect extents(rect->x, rect->y, rect->width, rect->height);
  g_free(rect);
  return extents;
}

std::vector<AccessibleNode> AccessibleNode::children() const {
  std::vector<AccessibleNode> found;
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(accessible(handle_), &error);
  if (error) g_error_free(error);
  for (gint index = 0; index < count; ++index) {
    GError* childError = nullptr;
    AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible(handle_), index, &childError);
    if (childError) g_error_free(childError);
    if (child) found.emplace_back(child);
  }
  return found;
}

std::optional<AccessibleNode> AccessibleNode::parent() const {
  GError* error = nullptr;
  AtspiAccessible* above = atspi_accessible_get_parent(accessible(handle_), &error);
  if (error) g_error_free(error);
  if (!above) return std::nullopt;
  return AccessibleNode(above);
}

bool AccessibleNode::act(const QString& action) const {
  const auto actions = interfaceOf(atspi_accessible_get_action_iface(accessible(handle_)));
  if (!actions) return false;
  const qsizetype index = action.isEmpty() ? 0 : this->actions().indexOf(action);
  if (index < 0) return false;
  GError* error = nullptr;
  const gboolean done = atspi_action_do_action(actions.get(), static_cast<gint>(index), &error);
  // Qt answers only once the action's handler returns; one that opens a menu or a dialog answers when that
  // closes, long after libatspi stopped waiting. The action was taken all the same.
  const bool busyWithWhatItOpened = error && noReply(*error);
  return succeeded(done, error) || busyWithWhatItOpened;
}

bool AccessibleNode::click(int button) const {
  const QRect place = extents();
  if (place.isEmpty()) return false;
  const QByteArray kind = QStringLiteral("b%1c").arg(button).toLatin1();
  GError* error = nullptr;
  const gboolean done = atspi_generate_mouse_event(place.center().x(), place.center().y(), kind.constData(), &error);
  return succeeded(done, error);
}

bool AccessibleNode::setText(const QString& text) const {
  const auto editableText = interfaceOf(atspi_accessible_get_editable_text_iface(accessible(handle_)));
  if (!editableText) return false;
  GError* error = nullptr;
  const gboolean done = atspi_editable_text_set_text_contents(editableText.get(), text.toUtf8().constData(), &error);
  return succeeded(done, error);
}

void AccessibleNode::walk(const std::function<void(const AccessibleNode&)>& visit) const {
  for (const AccessibleNode& child : children()) {
    if (!child.showing()) continue;
    visit(child);
    child.walk(visit);
  }
}

std::optional<AccessibleNode> AccessibleNode::find(const std::function<bool(const AccessibleNode&)>& match) const {
  for (const AccessibleNode& child : children()) {
    if (!child.showing()) continue;
    if (match(child)) return child;
    if (auto below = child.find(match)) return below;
  }
  return std::nullopt;
}

std::optional<AccessibleNode> AccessibleNode::find(const QString& role, const QString& name) const {
  return find([&](const AccessibleNode& node) { return node.role() == role && node.name() == name; });
}

QStringList namesOf(const AccessibleNode& root, const QString& role) {
  QStringList names;
  root.walk([&](const AccessibleNode& node) {
    if (node.role() == role) names.append(node.name());
  });
  return names;
}

bool isControl(const AccessibleNode& node) {
  static const QStringList roles{
      QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("radio button"),
      QStringLiteral("check box"),   QStringLiteral("menu item"),     QStringLiteral("check menu item"),
      QStringLiteral("radio menu item"), QStringLiteral("combo box"), QStringLiteral("list item"),
      QStringLiteral("tree item"),   QStringLiteral("page tab"),      QStringLiteral("slider"),
      QStringLiteral("spin button"), QStringLiteral("link"),        QStringLiteral("list"),
      QStringLiteral("tree"),        QStringLiteral("table"),       QStringLiteral("tree table")};
  const QString role = node.role();
  // A text is one only where it can be edited.
  if (role == QStringLiteral("text") || role == QStringLiteral("entry") || role == QStringLiteral("password text")) {
    return node.editable();
  }
  return roles.contains(role);
}

std::optional<AccessibleNode> waitForObject(const AccessibleNode& root, const std::function<bool(const AccessibleNode&)>& match,
                                            int limitMs) {
  std::optional<AccessibleNode> found;
  return waitUntil([&] { return (found = root.find(match)).has_value(); }, limitMs) ? found : std::nullopt;
}

bool pressKey(const QString& keys) {
  QStringList parts = keys.split(QLatin1Char('+'));
  const KeySym symbol = XStringToKeysym(parts.takeLast().toLatin1().constData());
  if (symbol == NoSymbol) return false;
  glong modifiers = 0;
  for (const QString& modifier : parts) modifiers |= modifier == QStringLiteral("Control") ? ControlMask
                                                    : modifier == QStringLiteral("Shift")  ? ShiftMask
                                                                                           : Mod1Mask;
  GError* error = nullptr;
  if (modifiers != 0 && !succeeded(atspi_generate_keyboard_event(modifiers, nullptr, ATSPI_KEY_LOCKMODIFIERS, &error), error)) return false;
  error = nullptr;
  const bool pressed = succeeded(atspi_generate_keyboard_event(static_cast<glong>(symbol), nullptr, ATSPI_KEY_SYM, &error), error);
  error = nullptr;
  if (modifiers != 0) succeeded(atspi_generate_keyboard_event(modifiers, nullptr, ATSPI_KEY_UNLOCKMODIFIERS, &error), error);
  return pressed;
}

bool typeText(const QString& text) {
  GError* error = nullptr;
  const gboolean done = atspi_generate_keyboard_event(0, text.toUtf8().constData(), ATSPI_KEY_STRING, &error);
  return succeeded(done, error);
}

}  // namespace minutari::system_test

namespace minutari::system_test {

bool pressAndSee(const QString& keys, const std::function<bool()>& done) {
  constexpr int quarterMinute = 15'000;
  for (int press = 0; press < 2; ++press) {
    if (!pressKey(keys)) return false;
    if (waitUntil(done, quarterMinute)) return true;
    std::cerr << keys.toStdString() << " showed nothing; pressed again\n";
  }
  return false;
}

}  // namespace minutari::system_test

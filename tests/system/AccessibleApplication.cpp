#include "tests/system/AccessibleApplication.h"

#include "tests/system/UserSession.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <utility>

namespace minutari::system_test {
namespace {

bool connectedToTheBus() {
  // atspi_init answers 1 when an earlier call already connected.
  static const bool connected = [] {
    const bool connected = atspi_init() <= 1;
    // libatspi gives up on a call after 800 ms, and reads a control it gave up on as one with no name or
    // role. An application busy beside a loaded machine's other work answers later than that; a person's
    // screen reader waits for it, and so do these tests, as long as D-Bus itself would.
    atspi_set_timeout(25'000, 60'000);
    return connected;
  }();
  return connected;
}

qint64 processOf(const AccessibleNode& node) {
  GError* error = nullptr;
  const guint pid = atspi_accessible_get_process_id(static_cast<AtspiAccessible*>(node.handle()), &error);
  if (error) {
    g_error_free(error);
    return -1;
  }
  return pid;
}

// The window `node` is in: its ancestor just below the application.
std::optional<AccessibleNode> windowOf(AccessibleNode node) {
  for (int depth = 0; depth < 64; ++depth) {
    const auto above = node.parent();
    if (!above) return std::nullopt;
    if (above->role() == QStringLiteral("application")) return node;
    node = *above;
  }
  return std::nullopt;
}

}  // namespace

AccessibleApplication::AccessibleApplication(qint64 pid, int limitMs) : pid_(pid) {
  if (!connectedToTheBus()) return;
  listener_ = atspi_event_listener_new(
      [](AtspiEvent* event, void* self) { objectShown(event, self); }, this, nullptr);
  GError* error = nullptr;
  atspi_event_listener_register(static_cast<AtspiEventListener*>(listener_), "object:state-changed:showing", &error);
  if (error) g_error_free(error);
  const bool found = waitUntil(
      [&] {
        const AccessibleNode desktop(atspi_get_desktop(0));
        for (const AccessibleNode& candidate : desktop.children()) {
          if (processOf(candidate) != pid) continue;
          // What the application shows changes under the test; every question goes to the application.
          atspi_accessible_set_cache_mask(static_cast<AtspiAccessible*>(candidate.handle()), ATSPI_CACHE_NONE);
          application_ = candidate;
          return true;
        }
        return false;
      },
      limitMs);
  if (!found) qWarning("AccessibleApplication: the application never showed on the accessibility bus");
}

AccessibleApplication::~AccessibleApplication() {
  if (!listener_) return;
  auto* listener = static_cast<AtspiEventListener*>(listener_);
  GError* error = nullptr;
  atspi_event_listener_deregister(listener, "object:state-changed:showing", &error);
  if (error) g_error_free(error);
  g_object_unref(listener);
}

void AccessibleApplication::objectShown(void* event, void* self) {
  auto* shown = static_cast<AtspiEvent*>(event);
  // libatspi hands events over from inside its own calls to the bus, among them those that drop the objects
  // of an application that left it; a question asked from here would nest in that. What shows is only noted
  // here and placed by the next look at the windows.
  auto& noted = static_cast<AccessibleApplication*>(self)->shownObjects_;
  const auto alreadyNoted = [&](const AccessibleNode& object) { return object.handle() == shown->source; };
  if (shown->detail1 == 1 && shown->source && std::none_of(noted.begin(), noted.end(), alreadyNoted)) {
    noted.emplace_back(g_object_ref(shown->source));
  }
  g_boxed_free(ATSPI_TYPE_EVENT, shown);
}

void AccessibleApplication::placeShownObjects() const {
  // Placing an object asks the bus, which may hand over more events meanwhile: those wait for the next look.
  const auto shown = std::exchange(shownObjects_, {});
  for (const AccessibleNode& object : shown) {
    if (processOf(object) != pid_) continue;
    const auto window = windowOf(object);
    if (window && std::find(shownWindows_.begin(), shownWindows_.end(), *window) == shownWindows_.end()) {
      shownWindows_.push_back(*window);
    }
  }
}

std::vector<AccessibleNode> AccessibleApplication::listedWindows() const {
  return application_ ? application_->children() : std::vector<AccessibleNode>();
}

std::vector<AccessibleNode> AccessibleApplication::windows() const {
  std::vector<AccessibleNode> showing;
  if (!application_) return showing;
  placeShownObjects();
  for (const AccessibleNode& window : listedWindows()) {
    if (window.showing()) showing.push_back(window);
  }
  for (const AccessibleNode& window : shownWindows_) {
    if (window.showing() && std::find(showing.begin(), showing.end(), window) == showing.end()) showing.push_back(window);
  }
  return showing;
}

std::optional<AccessibleNode> AccessibleApplication::waitForWindow(const std::function<bool(const AccessibleNode&)>& match,
                                                                   int limitMs) const {
  std::optional<AccessibleNode> found;
  const bool shown = waitUntil(
      [&] {
        for (const AccessibleNode& window : windows()) {
          if (match(window)) found = window;
        }
        return found.has_value();
      },
      limitMs);
  return shown ? found : std::nullopt;
}

std::optional<AccessibleNode> AccessibleApplication::waitForObject(const std::function<bool(const AccessibleNode&)>& match,
                                                                   int limitMs) const {
  std::optional<AccessibleNode> found;
  // Every window is looked through on each round: a window without the object must not undo one found in an
  // earlier window.
  const auto shown = waitForWindow(
      [&](const AccessibleNode& window) {
        std::optional<AccessibleNode> here = match(window) ? window : window.find(match);
        if (here) found = std::move(here);
        return found.has_value();
      },
      limitMs);
  return shown ? found : std::nullopt;
}

}  // namespace minutari::system_test

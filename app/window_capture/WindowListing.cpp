#include "app/window_capture/WindowListing.h"

#include "app/platform/x11/X11WindowList.h"
#include "app/window_capture/WindowRanking.h"

#include <QGuiApplication>
#include <QScreen>

namespace minutari::app {

namespace {

struct Listing {
  QList<WindowRecord> windows;
  ZOrderRanks ranks;
};

std::expected<Listing, QString> listWindows(const OwnerIdentifier& ownerOf) {
  auto windows = listX11Windows();
  if (!windows) return std::unexpected(windows.error());
  const double ratio = devicePixelRatio();
  Listing listing;
  QList<quint32> onScreen;
  for (const X11Window& window : *windows) {
    listing.windows.append({window.id, window.title, QSizeF(window.pixels) / ratio, window.onScreen,
                            window.pid ? ownerOf(*window.pid) : std::nullopt});
    if (window.onScreen) onScreen.append(window.id);
  }
  listing.ranks = zOrderRanks(onScreen);
  return listing;
}

}  // namespace

double devicePixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

std::expected<QList<WindowCandidate>, QString> candidateWindows(const QString& ownerID, const OwnerIdentifier& ownerOf) {
  const auto listing = listWindows(ownerOf);
  if (!listing) return std::unexpected(listing.error());
  return rankApplicationWindows(listing->windows, ownerID, listing->ranks);
}

std::expected<QList<WindowCandidate>, QString> allCandidateWindows(const OwnerIdentifier& ownerOf) {
  const auto listing = listWindows(ownerOf);
  if (!listing) return std::unexpected(listing.error());
  return rankAllWindows(listing->windows, listing->ranks);
}

}  // namespace minutari::app

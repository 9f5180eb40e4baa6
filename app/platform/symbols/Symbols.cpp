#include "app/platform/symbols/Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>

namespace minutari::app::symbols {

namespace {

// The body of each drawing on a 24 by 24 grid; "C" stands for the colour it is drawn in.
const std::map<QString, const char*>& table() {
  static const std::map<QString, const char*> drawings{
      {QStringLiteral("MenuBarReel"),
       R"(<circle cx="7" cy="12" r="4.5" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<circle cx="17" cy="12" r="4.5" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<circle cx="7" cy="12" r="1.2" fill="C"/><circle cx="17" cy="12" r="1.2" fill="C"/>)"
       R"(<path d="M7 16.5h10" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("arrow.down.circle"),
       R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M12 7v9M8 12.5l4 4 4-4" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("square.and.arrow.down.fill"),
       R"(<path d="M4 10h4v2H6v8h12v-8h-2v-2h4v12H4z" fill="C"/>)"
       R"(<path d="M12 2v12M8 10.5l4 4 4-4" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("text.bubble"),
       R"(<path d="M3 4h18v13H9l-5 4v-4H3z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
       R"(<path d="M7 9h10M7 13h6" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("sparkles"),
       R"(<path d="M10 2l2 6 6 2-6 2-2 6-2-6-6-2 6-2z" fill="C"/>)"
       R"(<path d="M18 14l1 3 3 1-3 1-1 3-1-3-3-1 3-1z" fill="C"/>)"},
      {QStringLiteral("hourglass"),
       R"(<path d="M6 2h12M6 22h12M7 2c0 6 10 6 10 10S7 16 7 22M17 2c0 6-10 6-10 10s10 4 10 10" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("exclamationmark.triangle.fill"),
       R"(<path d="M12 2L1 21h22z" fill="C"/><path d="M12 9v6M12 17v2" stroke="white" stroke-width="2"/>)"},
      {QStringLiteral("record.circle.fill"),
       R"(<circle cx="12" cy="12" r="10" fill="C"/><circle cx="12" cy="12" r="4.5" fill="white"/>)"},
      {QStringLiteral("stop.circle"),
       R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/><rect x="8" y="8" width="8" height="8" fill="C"/>)"},
      {QStringLiteral("checkmark.circle.fill"),
       R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M7 12.5l3.5 3.5L17 9" fill="none" stroke="white" stroke-width="2.2"/>)"},
      {QStringLiteral("questionmark.circle.fill"),
       R"(<circle cx="12" cy="12" r="10" fill="C"/>)"
       R"(<path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5M12 16.5v1.5" fill="none" stroke="white" stroke-width="2"/>)"},
      {QStringLiteral("xmark.octagon.fill"),
       R"(<path d="M8 2h8l6 6v8l-6 6H8l-6-6V8z" fill="C"/><path d="M8.5 8.5l7 7M15.5 8.5l-7 7" stroke="white" stroke-width="2.2"/>)"},
      {QStringLiteral("clock.fill"),
       R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M12 6v6.5l4 2.5" fill="none" stroke="white" stroke-width="2"/>)"},
      {QStringLiteral("bell.badge"),
       R"(<path d="M5 17h14l-2-3V10a5 5 0 0 0-10 0v4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
       R"(<path d="M10 20h4" stroke="C" stroke-width="2"/><circle cx="18.5" cy="5.5" r="3" fill="C"/>)"},
      {QStringLiteral("bell.slash.fill"),
       R"(<path d="M5 17h14l-2-3V10a5 5 0 0 0-10 0v4z" fill="C"/><path d="M10 20h4" stroke="C" stroke-width="2"/>)"
       R"(<path d="M3 3l18 18" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("exclamationmark.icloud"),
       R"(<path d="M7 19a5 5 0 0 1-.5-10A6 6 0 0 1 18 8a4.5 4.5 0 0 1 0 11z" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M12 9v5M12 15.5v2" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("icloud.and.arrow.down"),
       R"(<path d="M7 19a5 5 0 0 1-.5-10A6 6 0 0 1 18 8a4.5 4.5 0 0 1 0 11z" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M12 9v7M9 13l3 3 3-3" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("questionmark.circle"),
       R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5M12 16.5v1.5" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("magnifyingglass"),
       R"(<circle cx="10" cy="10" r="6" fill="none" stroke="C" stroke-width="2"/><path d="M14.5 14.5L21 21" stroke="C" stroke-width="2.5"/>)"},
      {QStringLiteral("checkmark.seal"),
       R"(<path d="M12 2l2.5 2.5H18V8l2.5 2.5v3L18 16v3.5h-3.5L12 22l-2.5-2.5H6V16l-2.5-2.5v-3L6 8V4.5h3.5z" fill="none" stroke="C" stroke-width="1.8"/>)"
       R"(<path d="M8.5 12l2.5 2.5 4.5-5" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("waveform"),
       R"(<path d="M3 10v4M7 6v12M11 3v18M15 7v10M19 10v4" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
      {QStringLiteral("text.alignleft"),
       R"(<path d="M3 5h18M3 10h12M3 15h18M3 20h10" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("film"),
       R"(<rect x="3" y="3" width="18" height="18" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M7 3v18M17 3v18M3 8h4M3 12h4M3 16h4M17 8h4M17 12h4M17 16h4" stroke="C" stroke-width="1.5"/>)"},
      {QStringLiteral("cylinder.split.1x2"),
       R"(<ellipse cx="12" cy="5" rx="8" ry="3" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("phone"),
       R"(<path d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 5a2 2 0 0 1 2-2z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("books.vertical"),
       R"(<rect x="3" y="4" width="5" height="17" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<rect x="9" y="2" width="5" height="19" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M15.5 5l4.5-1 2 16.5-4.5 1z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("folder"),
       R"(<path d="M2 5h7l2 2h11v13H2z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("circle"), R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("checkmark.seal.fill"),
       R"(<path d="M12 2l2.5 2.5H18V8l2.5 2.5v3L18 16v3.5h-3.5L12 22l-2.5-2.5H6V16l-2.5-2.5v-3L6 8V4.5h3.5z" fill="C"/>)"
       R"(<path d="M8.5 12l2.5 2.5 4.5-5" fill="none" stroke="white" stroke-width="2"/>)"},
      {QStringLiteral("list.bullet.rectangle"),
       R"(<rect x="2" y="4" width="20" height="16" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<circle cx="7" cy="9" r="1.3" fill="C"/><circle cx="7" cy="15" r="1.3" fill="C"/>)"
       R"(<path d="M10 9h8M10 15h8" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("arrow.clockwise"),
       R"(<path d="M19 12a7 7 0 1 1-2.05-4.95" fill="none" stroke="C" stroke-width="2"/><path d="M20 3v6h-6z" fill="C"/>)"},
      {QStringLiteral("tag"),
       R"(<path d="M3 3h8l10 10-8 8L3 11z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
       R"(<circle cx="7.5" cy="7.5" r="1.5" fill="C"/>)"},
      {QStringLiteral("wand.and.stars"),
       R"(<path d="M3 21L15 9" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)"
       R"(<path d="M17 2l.8 2.2L20 5l-2.2.8L17 8l-.8-2.2L14 5l2.2-.8zM20 11l.5 1.5 1.5.5-1.5.5-.5 1.5-.5-1.5-1.5-.5 1.5-.5zM9 3l.5 1.5L11 5l-1.5.5L9 7l-.5-1.5L7 5l1.5-.5z" fill="C"/>)"},
      {QStringLiteral("person.crop.circle.badge.questionmark"),
       R"(<circle cx="10" cy="12" r="8" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<circle cx="10" cy="10" r="2.8" fill="none" stroke="C" stroke-width="1.8"/>)"
       R"(<path d="M5 17.5c1.2-2 3-3 5-3s3.8 1 5 3" fill="none" stroke="C" stroke-width="1.8"/>)"
       R"(<path d="M17 3.5a2.2 2.2 0 1 1 3 2c-.6.3-.9.7-.9 1.3M19.1 8.6v.8" fill="none" stroke="C" stroke-width="1.6"/>)"},
      {QStringLiteral("person.crop.rectangle.stack"),
       R"(<rect x="3" y="6" width="16" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M7 3h12a2 2 0 0 1 2 2v10" fill="none" stroke="C" stroke-width="1.6"/>)"
       R"(<circle cx="11" cy="11" r="2.5" fill="none" stroke="C" stroke-width="1.8"/>)"
       R"(<path d="M6.5 18c1-1.8 2.6-2.6 4.5-2.6s3.5.8 4.5 2.6" fill="none" stroke="C" stroke-width="1.8"/>)"},
      {QStringLiteral("arrow.right"),
       R"(<path d="M4 12h15M13 6l6 6-6 6" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {QStringLiteral("sparkles.tv"),
       R"(<rect x="2" y="4" width="20" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M8 21h8" stroke="C" stroke-width="2"/>)"
       R"(<path d="M11 7l1 3 3 1-3 1-1 3-1-3-3-1 3-1z" fill="C"/>)"},
      {QStringLiteral("chevron.down.circle"),
       R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M8 10.5l4 4 4-4" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {QStringLiteral("arrow.triangle.2.circlepath"),
       R"(<path d="M20 11A8 8 0 0 0 5.6 6.4M4 13a8 8 0 0 0 14.4 4.6" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M3 4v5h5zM21 20v-5h-5z" fill="C"/>)"},
      {QStringLiteral("gearshape"),
       R"(<circle cx="12" cy="12" r="3.5" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9L7 7M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1" stroke="C" stroke-width="2.5"/>)"
       R"(<circle cx="12" cy="12" r="7" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("tray.and.arrow.down"),
       R"(<path d="M3 14h5l1 3h6l1-3h5v7H3z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
       R"(<path d="M12 2v10M8 8l4 4 4-4" fill="none" stroke="C" stroke-width="2"/>)"},
      // The meeting detail's header, transcript and search navigator.
      {QStringLiteral("doc.text.magnifyingglass"),
       R"(<path d="M5 2h9l5 5v6M19 21H5V2" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
       R"(<path d="M8 8h5M8 12h4" stroke="C" stroke-width="1.5"/><circle cx="15" cy="16" r="3" fill="none" stroke="C" stroke-width="1.8"/>)"
       R"(<path d="M17.2 18.2L21 22" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("calendar"),
       R"(<rect x="3" y="5" width="18" height="16" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M3 10h18M8 3v4M16 3v4" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("clock"),
       R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/><path d="M12 7v5l3 3" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("app"),
       R"(<rect x="4" y="4" width="16" height="16" rx="4" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("internaldrive"),
       R"(<rect x="2" y="7" width="20" height="10" rx="2" fill="none" stroke="C" stroke-width="2"/><circle cx="17.5" cy="12" r="1.3" fill="C"/>)"},
      {QStringLiteral("doc.on.doc"),
       R"(<rect x="8" y="8" width="12" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M16 5V4a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h1" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("checkmark"),
       R"(<path d="M4 12.5l5 5L20 6.5" fill="none" stroke="C" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {QStringLiteral("pencil"),
       R"(<path d="M4 20l1-5L16 4l4 4L9 19z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M13.5 6.5l4 4" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("xmark"),
       R"(<path d="M6 6l12 12M18 6L6 18" stroke="C" stroke-width="2.5" stroke-linecap="round"/>)"},
      {QStringLiteral("chevron.up"),
       R"(<path d="M5 15l7-7 7 7" fill="none" stroke="C" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {QStringLiteral("chevron.down"),
       R"(<path d="M5 9l7 7 7-7" fill="none" stroke="C" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {QStringLiteral("bookmark"),
       R"(<path d="M6 2h12v20l-6-5-6 5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("person.2.wave.2"),
       R"(<circle cx="8" cy="8" r="3" fill="none" stroke="C" stroke-width="2"/><circle cx="15" cy="8" r="3" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M2 20c0-3.5 2.7-6 6-6s6 2.5 6 6M13 14.2c.6-.1 1.3-.2 2-.2 3.3 0 6 2.5 6 6" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M20 3a6 6 0 0 1 0 9" fill="none" stroke="C" stroke-width="1.5"/>)"},
      {QStringLiteral("tray"),
       R"(<path d="M3 13l3-8h12l3 8v7H3z M3 13h5l1 3h6l1-3h5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("tray.full"),
       R"(<path d="M3 13l3-8h12l3 8v7H3z M3 13h5l1 3h6l1-3h5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
       R"(<path d="M8 8h8M7.5 10.5h9" stroke="C" stroke-width="1.5"/>)"},
      {QStringLiteral("person.crop.circle"),
       R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="2"/><circle cx="12" cy="10" r="3.2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M6 18.5c1.5-2.3 3.5-3.5 6-3.5s4.5 1.2 6 3.5" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("bookmark.fill"), R"(<path d="M6 3h12v18l-6-4.5L6 21z" fill="C" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("bookmark.slash"),
       R"(<path d="M6 3h12v18l-6-4.5L6 21z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M3 3l18 18" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("plus"), R"(<path d="M12 4v16M4 12h16" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)"},
      {QStringLiteral("chevron.right"),
       R"(<path d="M9 4l8 8-8 8" fill="none" stroke="C" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {QStringLiteral("square.and.arrow.down"),
       R"(<path d="M8 10H5v11h14V10h-3" fill="none" stroke="C" stroke-width="2"/><path d="M12 2v13M8 11l4 4 4-4" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("square.and.arrow.up"),
       R"(<path d="M8 10H5v11h14V10h-3" fill="none" stroke="C" stroke-width="2"/><path d="M12 15V2M8 6l4-4 4 4" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("line.3.horizontal.decrease.circle"),
       R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="2"/><path d="M7 9h10M9 12.5h6M11 16h2" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
      {QStringLiteral("play.fill"), R"(<path d="M7 4l13 8-13 8z" fill="C" stroke="C" stroke-width="1.5" stroke-linejoin="round"/>)"},
      {QStringLiteral("pause.fill"),
       R"(<rect x="6" y="4" width="4" height="16" rx="1" fill="C"/><rect x="14" y="4" width="4" height="16" rx="1" fill="C"/>)"},
      {QStringLiteral("rectangle.portrait.and.arrow.right"),
       R"(<rect x="3" y="3" width="12" height="18" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M10 12h11M17 8l4 4-4 4" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("arrow.down.right.and.arrow.up.left"),
       R"(<path d="M4 4l6 6M10 5v5H5M20 20l-6-6M14 19v-5h5" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("rectangle.on.rectangle"),
       R"(<rect x="3" y="8" width="14" height="12" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
       R"(<path d="M7 4h12a2 2 0 0 1 2 2v9" fill="none" stroke="C" stroke-width="2"/>)"},
      {QStringLiteral("puzzlepiece.extension"),
       R"(<path d="M4 8h4a2 2 0 1 1 4 0h4v4a2 2 0 1 1 0 4v4H4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"},
      {QStringLiteral("sidebar.left"),
       R"(<rect x="2.5" y="4" width="19" height="16" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M9 4v16M4.5 8h2.5M4.5 11h2.5" stroke="C" stroke-width="2"/>)"},
  };
  return drawings;
}

QByteArray svgOf(const char* body, const QColor& colour) {
  QByteArray drawing(body);
  drawing.replace("\"C\"", "\"" + colour.name(QColor::HexRgb).toLatin1() + "\"");
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)" + drawing + "</svg>";
}

// Draws the SVG afresh at whatever size the icon is asked for, so it stays sharp on any scale.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QByteArray svg) : svg_(std::move(svg)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QSvgRenderer renderer(svg_);
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    renderer.render(painter, rect);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return image;
  }
  QIconEngine* clone() const override { return new SvgIconEngine(svg_); }

 private:
  QByteArray svg_;
};

}  // namespace

QStringList names() {
  QStringList all;
  for (const auto& [name, body] : table()) all.append(name);
  return all;
}

bool contains(const QString& name) { return table().contains(name); }

QIcon icon(const QString& name, const QColor& colour) {
  const auto found = table().find(name);
  if (found == table().end()) return {};
  return QIcon(new SvgIconEngine(svgOf(found->second, colour)));
}

QIcon themed(const QString& themeName, const QString& name, const QColor& colour) {
  return QIcon::fromTheme(themeName, icon(name, colour));
}

}  // namespace minutari::app::symbols

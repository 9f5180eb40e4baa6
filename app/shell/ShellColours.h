#pragma once

#include <QColor>

namespace minutari::app::ShellColours {

// The few named colours the tray item, the popover and the status views share.
inline QColor red() { return {0xff, 0x3b, 0x30}; }
inline QColor orange() { return {0xff, 0x95, 0x00}; }
inline QColor yellow() { return {0xff, 0xcc, 0x00}; }
inline QColor green() { return {0x34, 0xc7, 0x59}; }
inline QColor accent() { return {0x00, 0x7a, 0xff}; }
inline QColor secondary() { return {0x8e, 0x8e, 0x93}; }

inline QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

}  // namespace minutari::app::ShellColours

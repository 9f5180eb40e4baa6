#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace minutari::app {

// One line of text found on a picture.
struct RecognizedLine {
  QString text;
  // From 0 to 1.
  float confidence = 0;
  // The centre of the line's box in per-mille of the picture's width from the left and of its height from
  // the top.
  int centreX = 0;
  int centreY = 0;
};

// Reads the lines of text on pictures. An instance is used by one thread at a time.
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  // The lines in the order the recogniser finds them; none when it fails.
  virtual QList<RecognizedLine> recognize(const QImage& picture) = 0;
};

}  // namespace minutari::app

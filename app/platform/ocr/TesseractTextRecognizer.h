#pragma once

#include "app/platform/ocr/TextRecognizer.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace minutari::app {

// Russian and English text on screen pictures through Tesseract, reading scattered labels rather than a
// page. Making one loads the language data, so make one per thread and keep it for a whole run.
class TesseractTextRecognizer final : public TextRecognizer {
 public:
  // None when Tesseract or its language data cannot be loaded.
  static std::unique_ptr<TesseractTextRecognizer> create();
  ~TesseractTextRecognizer() override;
  TesseractTextRecognizer(const TesseractTextRecognizer&) = delete;
  TesseractTextRecognizer& operator=(const TesseractTextRecognizer&) = delete;

  QList<RecognizedLine> recognize(const QImage& picture) override;

 private:
  TesseractTextRecognizer();

  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace minutari::app

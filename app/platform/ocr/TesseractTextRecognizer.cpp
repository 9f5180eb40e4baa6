#include "app/platform/ocr/TesseractTextRecognizer.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace minutari::app {
namespace {

// Names on video tiles: scattered short lines, no page layout.
constexpr auto pageMode = tesseract::PSM_SPARSE_TEXT;

}  // namespace

TesseractTextRecognizer::TesseractTextRecognizer() : api_(std::make_unique<tesseract::TessBaseAPI>()) {}

TesseractTextRecognizer::~TesseractTextRecognizer() {
  if (api_) api_->End();
}

std::unique_ptr<TesseractTextRecognizer> TesseractTextRecognizer::create() {
  std::unique_ptr<TesseractTextRecognizer> recognizer(new TesseractTextRecognizer());
  if (recognizer->api_->Init(nullptr, "rus+eng") != 0) return nullptr;
  recognizer->api_->SetPageSegMode(pageMode);
  // Its notes on resolution and layout go nowhere; the results say all there is.
  recognizer->api_->SetVariable("debug_file", "/dev/null");
  return recognizer;
}

QList<RecognizedLine> TesseractTextRecognizer::recognize(const QImage& picture) {
  // Callers already read several pictures at once, one recogniser per thread; Tesseract's own OpenMP
  // threads would only spin against them. Its regions name their thread counts, so only making them
  // inactive on this thread keeps them to this thread.
  omp_set_max_active_levels(0);
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull() || rgba.width() == 0 || rgba.height() == 0) return {};
  api_->SetImage(rgba.constBits(), rgba.width(), rgba.height(), 4, static_cast<int>(rgba.bytesPerLine()));
  QList<RecognizedLine> lines;
  if (api_->Recognize(nullptr) != 0) {
    api_->Clear();
    return lines;
  }
  std::unique_ptr<tesseract::ResultIterator> line(api_->GetIterator());
  if (line) {
    do {
      const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
      int left = 0;
      int top = 0;
      int right = 0;
      int bottom = 0;
      if (!text || !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
      lines.append(RecognizedLine{
          .text = QString::fromUtf8(text.get()),
          .confidence = line->Confidence(tesseract::RIL_TEXTLINE) / 100.0F,
          .centreX = static_cast<int>((left + right) / 2.0 / rgba.width() * 1000),
          .centreY = static_cast<int>((top + bottom) / 2.0 / rgba.height() * 1000),
      });
    } while (line->Next(tesseract::RIL_TEXTLINE));
  }
  api_->Clear();
  return lines;
}

}  // namespace minutari::app

#pragma once

// Every operation of the flat interface, in C++: what bridge/ exports to C.
#include "core/interface/bundles.hpp"
#include "core/interface/detection.hpp"
#include "core/interface/library.hpp"
#include "core/interface/media.hpp"
#include "core/interface/microphone.hpp"
#include "core/interface/models.hpp"
#include "core/interface/playback.hpp"
#include "core/interface/recording.hpp"
#include "core/interface/removal.hpp"
#include "core/interface/search.hpp"
#include "core/interface/settings.hpp"
#include "core/interface/storage.hpp"
#include "core/interface/suggestions.hpp"
#include "core/interface/summaries.hpp"
#include "core/interface/transcription.hpp"
#include "core/interface/video_names.hpp"

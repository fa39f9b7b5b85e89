#pragma once

// The front end's forms of the updater's answers and events, their keys in the order shown.

#include <nlohmann/json.hpp>

#include "updater/updater.hpp"

namespace updater {

// {"version", "currentVersion", "date", "body"}: the answer of a check that found a release (a
// check that found none answers null).
nlohmann::ordered_json to_json(const Release& release);

// {"event": "Started", "data": {"contentLength": n or null}},
// {"event": "Progress", "data": {"chunkLength": n}}, {"event": "Finished"}.
nlohmann::ordered_json to_json(const DownloadEvent& event);

}  // namespace updater

/*
 * Turns a release and a download event into ordered JSON objects, so keys come out in the order
 * written here, under camel-case names.
 */
#include "updater/json.hpp"

namespace updater {

nlohmann::ordered_json to_json(const Release& release) {
  return {{"version", release.version},
          {"currentVersion", release.current_version},
          {"date", release.date},
          {"body", release.body}};
}

nlohmann::ordered_json to_json(const DownloadEvent& event) {
  // Finished, and any kind this switch does not list, falls through to the bare {"event":
  // "Finished"} object, which has no "data".
  switch (event.kind) {
    case DownloadEvent::Kind::Started:
      return {
          {"event", "Started"},
          {"data",
           {{"contentLength", event.content_length ? nlohmann::ordered_json(*event.content_length)
                                                   : nlohmann::ordered_json(nullptr)}}}};
    case DownloadEvent::Kind::Progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
    case DownloadEvent::Kind::Finished:
      break;
  }
  return {{"event", "Finished"}};
}

}  // namespace updater

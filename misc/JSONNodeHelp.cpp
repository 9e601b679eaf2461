#include "misc/JSONNodeHelp.h"

#include <stdexcept>

#include "platform/core/CLyLog.h"
#include "platform/core/CLyRegularFile.h"

namespace pictavo::json {

namespace {
constexpr size_t kMaxJsonFileBytes = 16u << 20;
}  // namespace

JsonNode* parseRoot(const std::string& textOrPath, bool fromFile) {
  JsonParser* parser = json_parser_new();
  WASSERT_MSG(parser != nullptr, "Failed to allocate parser");

  GError* error = nullptr;
  // A file is read through an open that never blocks (style files are
  // small; a FIFO or a folder in their place is refused unopened).
  std::string content;
  CLyFileError reason = LY_FILE_OK;
  if (fromFile && !CLyRegularFile::read(textOrPath.c_str(), content, kMaxJsonFileBytes, &reason)) {
    LYLOG_E("Cannot read %s: %s", textOrPath.c_str(), CLyRegularFile::describe(reason));
    g_object_unref(parser);
    throw std::runtime_error("JSON file unreadable");
  }
  const std::string& text = fromFile ? content : textOrPath;
  const gboolean ok =
      json_parser_load_from_data(parser, text.c_str(), static_cast<gssize>(text.size()), &error);
  if (!ok || error) {
    LYLOG_E("error = %s", error && error->message ? error->message : "unknown");
    if (error) g_error_free(error);
    g_object_unref(parser);
    throw std::runtime_error("JSON parse error");
  }

  JsonNode* root = json_parser_get_root(parser);
  if (!root) {
    // An empty document parses without error but holds nothing: treat it
    // like a parse error rather than hand out a wrapper over nothing.
    LYLOG_E("WASSERT! Let success parse, It must be success.");
    g_object_unref(parser);
    throw std::runtime_error("JSON document is empty");
  }
  JsonNode* copy = json_node_copy(root);
  g_object_unref(parser);
  return copy;
}

}  // namespace pictavo::json

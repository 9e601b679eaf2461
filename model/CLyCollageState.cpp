/*
 * Writes a CLyCollageState as JSON with a JsonBuilder and reads it back through a staged, strict
 * path. fromJson first checks the raw bytes for size, NUL, UTF-8 and bracket depth, then json-glib
 * parses, then parseRoot walks the tree with typed readers that fail on any missing or mistyped
 * member, and validate checks the ranges and the relations between fields. Every failure returns
 * false with the first reason written to the optional error string. The state is built in a local
 * and copied out only when every stage passes. toJson writes the member names the readers expect,
 * plus a rounded zoom that is never read back.
 */
#include "model/CLyCollageState.h"

#include <json-glib/json-glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Deeper than this is not a state; json-glib recurses per level, so a
// hostile nest is refused before it reaches the parser.
constexpr int kMaxDepth = 8;

// Returning false lets callers write return fail(...); error may be null.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Brackets are counted only outside strings; tracking escapes keeps an escaped quote from ending a
// string, so brackets inside text do not count. Example: {"a":[{}]} reaches depth 3. It stops as
// soon as the limit is passed.
bool depthWithin(const char* data, size_t size, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < size; i++) {
    const char c = data[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      depth--;
    }
  }
  return true;
}

// ---- strict readers: a member of the wrong type is a failure, never a default.

JsonNode* member(JsonObject* obj, const char* name) {
  // A missing member gives null, which the readers treat as failure; optional members are tested
  // with this before their reader is called.
  return json_object_has_member(obj, name) ? json_object_get_member(obj, name) : nullptr;
}

bool readNumber(JsonObject* obj, const char* name, double& out, std::string* error) {
  JsonNode* node = member(obj, name);
  if (!node || JSON_NODE_TYPE(node) != JSON_NODE_VALUE)
    return fail(error, std::string("missing number ") + name);
  const GType type = json_node_get_value_type(node);
  // Integers arrive as INT64 and decimals as DOUBLE; both count as numbers, while strings and
  // booleans fail, and JSON null fails the node-type check above.
  if (type == G_TYPE_INT64)
    out = (double)json_node_get_int(node);
  else if (type == G_TYPE_DOUBLE)
    out = json_node_get_double(node);
  else
    return fail(error, std::string("not a number: ") + name);
  // validate tests margin and roundness with negated comparisons, which also refuse NaN, but
  // infinity is stopped here.
  if (!std::isfinite(out)) return fail(error, std::string("not finite: ") + name);
  return true;
}

bool readInt(JsonObject* obj, const char* name, int lo, int hi, int& out, std::string* error) {
  JsonNode* node = member(obj, name);
  // Only INT64 passes, so an integer member written as 3.0 is refused.
  if (!node || JSON_NODE_TYPE(node) != JSON_NODE_VALUE || json_node_get_value_type(node) != G_TYPE_INT64)
    return fail(error, std::string("missing integer ") + name);
  const gint64 v = json_node_get_int(node);
  // The range is tested on the 64-bit value before the cast, so a huge number cannot wrap into
  // range.
  if (v < lo || v > hi) return fail(error, std::string("out of range: ") + name);
  out = (int)v;
  return true;
}

bool readString(JsonObject* obj, const char* name, size_t maxBytes, std::string& out, std::string* error) {
  JsonNode* node = member(obj, name);
  if (!node || JSON_NODE_TYPE(node) != JSON_NODE_VALUE || json_node_get_value_type(node) != G_TYPE_STRING)
    return fail(error, std::string("missing string ") + name);
  const char* text = json_node_get_string(node);
  const size_t len = text ? strlen(text) : 0;
  // The limit is in bytes, not characters.
  if (len > maxBytes) return fail(error, std::string("too long: ") + name);
  out.assign(text ? text : "", len);
  return true;
}

JsonArray* readArray(JsonObject* obj, const char* name, guint minLen, guint maxLen, std::string* error) {
  JsonNode* node = member(obj, name);
  if (!node || JSON_NODE_TYPE(node) != JSON_NODE_ARRAY) {
    fail(error, std::string("missing array ") + name);
    return nullptr;
  }
  JsonArray* array = json_node_get_array(node);
  const guint len = json_array_get_length(array);
  // Both bounds are inclusive.
  if (len < minLen || len > maxLen) {
    fail(error, std::string("wrong length: ") + name);
    return nullptr;
  }
  return array;
}

// count must not exceed the array's length; every caller passes the length that readArray
// enforced.
bool arrayNumbers(JsonArray* array, double* out, guint count, const char* name, std::string* error) {
  for (guint i = 0; i < count; i++) {
    JsonNode* node = json_array_get_element(array, i);
    if (JSON_NODE_TYPE(node) != JSON_NODE_VALUE) return fail(error, std::string("not a number in ") + name);
    const GType type = json_node_get_value_type(node);
    if (type == G_TYPE_INT64)
      out[i] = (double)json_node_get_int(node);
    else if (type == G_TYPE_DOUBLE)
      out[i] = json_node_get_double(node);
    else
      return fail(error, std::string("not a number in ") + name);
    if (!std::isfinite(out[i])) return fail(error, std::string("not finite in ") + name);
  }
  return true;
}

// Empty means unknown and passes; otherwise exactly 16 lowercase hex digits, so uppercase is
// refused.
bool isFingerprint(const std::string& s) {
  if (s.empty()) return true;
  if (s.size() != 16) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool parseEdit(JsonNode* node, CLyCellEdit& edit, std::string* error) {
  if (JSON_NODE_TYPE(node) != JSON_NODE_OBJECT) return fail(error, "edit is not an object");
  JsonObject* obj = json_node_get_object(node);
  std::string op;
  if (!readString(obj, "op", 16, op, error)) return false;
  // A rotate edit carries nothing else; any extra members are ignored.
  if (op == "rotate") {
    edit = CLyCellEdit::rotation();
    return true;
  }
  // An unknown op fails the whole state, not just this edit.
  if (op != "effect") return fail(error, "unknown edit " + op);
  int effect = 0, strength = 0;
  if (!readInt(obj, "effect", 0, CLyCollageState::kMaxEffectNumber, effect, error) ||
      !readInt(obj, "strength", 1, 100, strength, error))
    return false;
  edit = CLyCellEdit::effectOf(effect, strength);
  return true;
}

bool parseCell(JsonNode* node, CLyCellState& cell, std::string* error) {
  if (JSON_NODE_TYPE(node) != JSON_NODE_OBJECT) return fail(error, "cell is not an object");
  JsonObject* obj = json_node_get_object(node);
  if (!readString(obj, "path", CLyCollageState::kMaxPathBytes, cell.path, error)) return false;
  // The fingerprint is optional, but when present it must be a string of at most 16 bytes; its
  // digits are checked in validate.
  if (member(obj, "fingerprint") && !readString(obj, "fingerprint", 16, cell.fingerprint, error))
    return false;
  JsonArray* rect = readArray(obj, "rect", 4, 4, error);
  double r[4];
  if (!rect || !arrayNumbers(rect, r, 4, "rect", error)) return false;
  cell.left = (float)r[0];
  cell.top = (float)r[1];
  cell.right = (float)r[2];
  cell.bottom = (float)r[3];
  // The presence of "crop" alone decides hasCrop, and then "photoSize" is required too.
  cell.hasCrop = member(obj, "crop") != nullptr;
  if (cell.hasCrop) {
    JsonArray* size = readArray(obj, "photoSize", 2, 2, error);
    double s[2];
    if (!size || !arrayNumbers(size, s, 2, "photoSize", error)) return false;
    JsonArray* crop = readArray(obj, "crop", 4, 4, error);
    double c[4];
    if (!crop || !arrayNumbers(crop, c, 4, "crop", error)) return false;
    // Whole numbers only: 640.0 passes as a side, 640.5 does not. Crop values may still be
    // negative here; validate requires them inside the photo.
    for (double v : s)
      if (v != std::floor(v) || v < 1 || v > CLyCollageState::kMaxPhotoSide)
        return fail(error, "bad photoSize");
    for (double v : c)
      if (v != std::floor(v) || std::fabs(v) > CLyCollageState::kMaxPhotoSide) return fail(error, "bad crop");
    cell.photoWidth = (int)s[0];
    cell.photoHeight = (int)s[1];
    cell.cropLeft = (int)c[0];
    cell.cropTop = (int)c[1];
    cell.cropRight = (int)c[2];
    cell.cropBottom = (int)c[3];
  }
  cell.edits.clear();
  // A missing "edits" member leaves the cell with no edits.
  if (member(obj, "edits")) {
    JsonArray* edits = readArray(obj, "edits", 0, CLyCollageState::kMaxEditsPerCell, error);
    if (!edits) return false;
    for (guint i = 0; i < json_array_get_length(edits); i++) {
      CLyCellEdit edit;
      if (!parseEdit(json_array_get_element(edits, i), edit, error)) return false;
      cell.edits.push_back(edit);
    }
  }
  return true;
}

bool parseRoot(JsonNode* root, CLyCollageState& state, std::string* error) {
  if (!root || JSON_NODE_TYPE(root) != JSON_NODE_OBJECT) return fail(error, "not a JSON object");
  JsonObject* obj = json_node_get_object(root);
  std::string format;
  if (!readString(obj, "format", 64, format, error)) return false;
  if (format != CLyCollageState::kFormat) return fail(error, "not a collage state");
  int version = 0;
  // Any version from 1 to 1000000 is read first, so a higher version reports "unknown version"
  // rather than a range failure.
  if (!readInt(obj, "version", 1, 1000000, version, error)) return false;
  if (version != CLyCollageState::kVersion) return fail(error, "unknown version " + std::to_string(version));
  // margin and roundness are only required to be finite here; validate caps them at 0..10. Whether
  // imageCount matches the number of cells is also left to validate.
  if (!readInt(obj, "imageCount", CLyCollageState::kMinImages, CLyCollageState::kMaxImages, state.imageCount,
               error) ||
      !readInt(obj, "layout", 0, 63, state.layout, error) ||
      !readInt(obj, "ratio", 0, 6, state.ratio, error) || !readNumber(obj, "margin", state.margin, error) ||
      !readNumber(obj, "roundness", state.roundness, error))
    return false;
  JsonArray* bg = readArray(obj, "background", 4, 4, error);
  if (!bg) return false;
  // Maps the background array's order to red, green, blue, alpha.
  int* channels[4] = {&state.red, &state.green, &state.blue, &state.alpha};
  for (guint i = 0; i < 4; i++) {
    JsonNode* node = json_array_get_element(bg, i);
    if (JSON_NODE_TYPE(node) != JSON_NODE_VALUE || json_node_get_value_type(node) != G_TYPE_INT64)
      return fail(error, "background is not four integers");
    const gint64 v = json_node_get_int(node);
    if (v < 0 || v > 255) return fail(error, "background out of range");
    *channels[i] = (int)v;
  }
  // The cell count is bounded on its own here; validate ties it to imageCount.
  JsonArray* cells = readArray(obj, "cells", CLyCollageState::kMinImages, CLyCollageState::kMaxImages, error);
  if (!cells) return false;
  state.cells.clear();
  for (guint i = 0; i < json_array_get_length(cells); i++) {
    CLyCellState cell;
    if (!parseCell(json_array_get_element(cells, i), cell, error)) return false;
    state.cells.push_back(cell);
  }
  return true;
}

void addNumbers(JsonBuilder* b, const char* name, std::initializer_list<double> values) {
  json_builder_set_member_name(b, name);
  json_builder_begin_array(b);
  for (double v : values) json_builder_add_double_value(b, v);
  json_builder_end_array(b);
}

void addInts(JsonBuilder* b, const char* name, std::initializer_list<int> values) {
  json_builder_set_member_name(b, name);
  json_builder_begin_array(b);
  for (int v : values) json_builder_add_int_value(b, v);
  json_builder_end_array(b);
}

}  // namespace

// The smaller of the two photo-to-crop ratios: photo 4000x3000 with crop 1000,500,3000,2000 gives
// 2000x1500, min(2.0, 2.0) = 2.0.
double CLyCellState::zoom() const {
  const int cw = cropRight - cropLeft, ch = cropBottom - cropTop;
  if (!hasCrop || cw <= 0 || ch <= 0) return 1.0;
  return std::min((double)photoWidth / cw, (double)photoHeight / ch);
}

// Crop fields are compared only when hasCrop is set, so leftover values in a cell without a crop
// do not make two states differ.
bool CLyCellState::operator==(const CLyCellState& o) const {
  return path == o.path && fingerprint == o.fingerprint && left == o.left && top == o.top &&
         right == o.right && bottom == o.bottom && hasCrop == o.hasCrop &&
         (!hasCrop || (photoWidth == o.photoWidth && photoHeight == o.photoHeight && cropLeft == o.cropLeft &&
                       cropTop == o.cropTop && cropRight == o.cropRight && cropBottom == o.cropBottom)) &&
         edits == o.edits;
}

// Doubles and floats are compared exactly, with no tolerance.
bool CLyCollageState::operator==(const CLyCollageState& o) const {
  return imageCount == o.imageCount && layout == o.layout && ratio == o.ratio && margin == o.margin &&
         roundness == o.roundness && red == o.red && green == o.green && blue == o.blue && alpha == o.alpha &&
         cells == o.cells;
}

bool CLyCollageState::validate(std::string* error) const {
  if (imageCount < kMinImages || imageCount > kMaxImages) return fail(error, "imageCount out of range");
  if ((int)cells.size() != imageCount) return fail(error, "cells do not match imageCount");
  // layout has no upper bound here; only parsing caps it at 63.
  if (layout < 0 || ratio < 0 || ratio > 6) return fail(error, "layout or ratio out of range");
  // Written as negated comparisons so that NaN fails as well.
  if (!(margin >= 0 && margin <= 10) || !(roundness >= 0 && roundness <= 10))
    return fail(error, "margin or roundness out of range");
  for (int c : {red, green, blue, alpha})
    if (c < 0 || c > 255) return fail(error, "background out of range");
  int photos = 0;
  for (const CLyCellState& cell : cells) {
    // Cells may touch and overlap a little after drags; they must stay in the collage.
    const float eps = 1e-4f;
    // Edges may stray up to 1e-4 outside 0..1, and each side must exceed 0.01 of the collage.
    if (!(cell.left >= -eps && cell.top >= -eps && cell.right <= 1 + eps && cell.bottom <= 1 + eps &&
          cell.right - cell.left > 0.01f && cell.bottom - cell.top > 0.01f))
      return fail(error, "cell rectangle out of range");
    // A NUL inside the path would cut it short when c_str() is written by toJson.
    if (cell.path.size() > (size_t)kMaxPathBytes || cell.path.find('\0') != std::string::npos)
      return fail(error, "bad path");
    // An empty path marks an empty cell; any other path must be absolute.
    if (!cell.path.empty() && cell.path[0] != '/') return fail(error, "path is not absolute");
    if (!isFingerprint(cell.fingerprint)) return fail(error, "bad fingerprint");
    if (cell.edits.size() > (size_t)kMaxEditsPerCell) return fail(error, "too many edits");
    // Only effect edits carry numbers to check; a rotation's fields are ignored, as in operator==.
    for (const CLyCellEdit& e : cell.edits)
      if (e.kind == CLyCellEdit::EFFECT &&
          (e.effect < 0 || e.effect > kMaxEffectNumber || e.strength < 1 || e.strength > 100))
        return fail(error, "effect out of range");
    if (cell.hasCrop) {
      if (cell.path.empty()) return fail(error, "empty cell with a crop");
      if (cell.photoWidth < 1 || cell.photoHeight < 1 || cell.photoWidth > kMaxPhotoSide ||
          cell.photoHeight > kMaxPhotoSide)
        return fail(error, "photo size out of range");
      // The crop must lie inside the photo and have a positive width and height.
      if (cell.cropLeft < 0 || cell.cropTop < 0 || cell.cropRight > cell.photoWidth ||
          cell.cropBottom > cell.photoHeight || cell.cropRight <= cell.cropLeft ||
          cell.cropBottom <= cell.cropTop)
        return fail(error, "crop out of range");
    }
    if (!cell.path.empty()) photos++;
  }
  (void)photos;  // every cell may be empty: the photos may all have gone
  return true;
}

// Members are written in a fixed order; the state is not validated here.
std::string CLyCollageState::toJson(bool pretty) const {
  JsonBuilder* b = json_builder_new();
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "format");
  json_builder_add_string_value(b, kFormat);
  json_builder_set_member_name(b, "version");
  json_builder_add_int_value(b, kVersion);
  json_builder_set_member_name(b, "imageCount");
  json_builder_add_int_value(b, imageCount);
  json_builder_set_member_name(b, "layout");
  json_builder_add_int_value(b, layout);
  json_builder_set_member_name(b, "ratio");
  json_builder_add_int_value(b, ratio);
  json_builder_set_member_name(b, "margin");
  json_builder_add_double_value(b, margin);
  json_builder_set_member_name(b, "roundness");
  json_builder_add_double_value(b, roundness);
  addInts(b, "background", {red, green, blue, alpha});
  json_builder_set_member_name(b, "cells");
  json_builder_begin_array(b);
  for (const CLyCellState& cell : cells) {
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "path");
    json_builder_add_string_value(b, cell.path.c_str());
    // The fingerprint is left out when empty, matching parseCell, which reads it only when
    // present.
    if (!cell.fingerprint.empty()) {
      json_builder_set_member_name(b, "fingerprint");
      json_builder_add_string_value(b, cell.fingerprint.c_str());
    }
    addNumbers(b, "rect", {cell.left, cell.top, cell.right, cell.bottom});
    if (cell.hasCrop) {
      addInts(b, "photoSize", {cell.photoWidth, cell.photoHeight});
      addInts(b, "crop", {cell.cropLeft, cell.cropTop, cell.cropRight, cell.cropBottom});
      json_builder_set_member_name(b, "zoom");
      // Rounded to three decimals, so 2.0/3 is written as 0.667; fromJson never reads it back.
      json_builder_add_double_value(b, std::round(cell.zoom() * 1000.0) / 1000.0);
    }
    // "edits" is always written, even when empty; parsing accepts it missing or empty.
    json_builder_set_member_name(b, "edits");
    json_builder_begin_array(b);
    for (const CLyCellEdit& e : cell.edits) {
      json_builder_begin_object(b);
      json_builder_set_member_name(b, "op");
      json_builder_add_string_value(b, e.kind == CLyCellEdit::ROTATE ? "rotate" : "effect");
      if (e.kind == CLyCellEdit::EFFECT) {
        json_builder_set_member_name(b, "effect");
        json_builder_add_int_value(b, e.effect);
        json_builder_set_member_name(b, "strength");
        json_builder_add_int_value(b, e.strength);
      }
      json_builder_end_object(b);
    }
    json_builder_end_array(b);
    json_builder_end_object(b);
  }
  json_builder_end_array(b);
  json_builder_end_object(b);

  // json_builder_get_root returns a new reference, released by json_node_unref after the text is
  // generated.
  JsonNode* root = json_builder_get_root(b);
  JsonGenerator* gen = json_generator_new();
  json_generator_set_pretty(gen, pretty);
  json_generator_set_root(gen, root);
  gchar* text = json_generator_to_data(gen, nullptr);
  std::string result(text ? text : "");
  g_free(text);
  g_object_unref(gen);
  json_node_unref(root);
  g_object_unref(b);
  return result;
}

bool CLyCollageState::fromJson(const std::string& text, CLyCollageState& out, std::string* error) {
  return fromJson(text.data(), text.size(), out, error);
}

bool CLyCollageState::fromJson(const char* data, size_t size, CLyCollageState& out, std::string* error) {
  // The cheap byte checks run first, so oversized, NUL-bearing or non-UTF-8 text never reaches
  // json-glib.
  if (!data || size == 0) return fail(error, "empty state");
  if (size > kMaxJsonBytes) return fail(error, "state too large");
  if (memchr(data, '\0', size)) return fail(error, "state holds a NUL byte");
  if (!g_utf8_validate(data, (gssize)size, nullptr)) return fail(error, "state is not UTF-8");
  // Runs on the raw bytes, so a deep nest is refused without being parsed.
  if (!depthWithin(data, size, kMaxDepth)) return fail(error, "state nested too deeply");
  JsonParser* parser = json_parser_new();
  GError* gerror = nullptr;
  bool ok = json_parser_load_from_data(parser, data, (gssize)size, &gerror);
  if (!ok) {
    fail(error, std::string("malformed JSON: ") + (gerror && gerror->message ? gerror->message : "?"));
    if (gerror) g_error_free(gerror);
    g_object_unref(parser);
    return false;
  }
  CLyCollageState state;
  // validate runs only after parseRoot has filled the whole local state, and either failure leaves
  // its reason in error.
  ok = parseRoot(json_parser_get_root(parser), state, error) && state.validate(error);
  g_object_unref(parser);
  // Copied out only on success; on failure out keeps its previous value.
  if (ok) out = state;
  return ok;
}

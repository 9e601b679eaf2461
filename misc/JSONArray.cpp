/*
 * Wraps a reference-counted json-glib JsonArray: every constructor and copy takes its own
 * reference and the destructor drops it, so copies share one array. Index getters go through
 * element, which yields null for a missing array or an out-of-range index, and hand the node to
 * the node helpers. getArray and getObject return new heap wrappers, which the caller deletes.
 */
#include "misc/JSONArray.h"

#include <json-glib/json-glib.h>

#include "misc/JSONNodeHelp.h"
#include "misc/JSONObject.h"
#include "platform/core/CLyLog.h"

using namespace pictavo::json;

JSONArray::JSONArray() {
  mJsonArray = json_array_new();
  WASSERT_MSG(mJsonArray != nullptr, "Failed to create JsonArray");
}

JSONArray::JSONArray(const std::string& text) {
  JsonNode* root = parseRoot(text, false);
  if (JSON_NODE_HOLDS_ARRAY(root)) {
    // The wrapper takes its own reference, so the parsed root node can be freed right after.
    mJsonArray = json_array_ref(json_node_get_array(root));
  } else {
    LYLOG_E("Root node is not Array type");
  }
  json_node_free(root);
}

JSONArray::JSONArray(const std::vector<std::string>& strings) : JSONArray() {
  addStrings(strings);
}

JSONArray::JSONArray(JsonArray* array) {
  WASSERT(array != nullptr);
  mJsonArray = json_array_ref(array);
}

// Shares the other's array by taking a reference instead of copying it.
JSONArray::JSONArray(const JSONArray& other)
    : mJsonArray(other.mJsonArray ? json_array_ref(other.mJsonArray) : nullptr) {}

JSONArray& JSONArray::operator=(const JSONArray& other) {
  if (this != &other) {
    // The new reference is taken before the old one is dropped.
    JsonArray* next = other.mJsonArray ? json_array_ref(other.mJsonArray) : nullptr;
    if (mJsonArray) json_array_unref(mJsonArray);
    mJsonArray = next;
  }
  return *this;
}

JSONArray::~JSONArray() {
  if (mJsonArray) json_array_unref(mJsonArray);
}

static JsonNode* element(JsonArray* array, int i) {
  // Negative or past-the-end indexes give null: with length 3, index 3 yields null.
  if (!array || i < 0 || static_cast<guint>(i) >= json_array_get_length(array)) return nullptr;
  return json_array_get_element(array, static_cast<guint>(i));
}

int JSONArray::getLength() const {
  return mJsonArray ? static_cast<int>(json_array_get_length(mJsonArray)) : 0;
}

JSONArray* JSONArray::getArray(int i) const {
  JsonNode* node = element(mJsonArray, i);
  if (!node || !JSON_NODE_HOLDS_ARRAY(node)) return nullptr;
  return new JSONArray(json_node_get_array(node));
}

JSONObject* JSONArray::getObject(int i) const {
  JsonNode* node = element(mJsonArray, i);
  if (!node || !JSON_NODE_HOLDS_OBJECT(node)) return nullptr;
  return new JSONObject(json_node_get_object(node));
}

bool JSONArray::getBoolean(int i) const {
  return nodeBoolean(element(mJsonArray, i));
}

int JSONArray::getInt(int i) const {
  return nodeInt(element(mJsonArray, i));
}

double JSONArray::getDouble(int i) const {
  return nodeDouble(element(mJsonArray, i));
}

std::string JSONArray::getString(int i) const {
  return nodeString(element(mJsonArray, i));
}

bool JSONArray::isNull(int i) const {
  return nodeIsNull(element(mJsonArray, i));
}

void JSONArray::addArray(const JSONArray& array) {
  if (!mJsonArray || !array.mJsonArray) {
    LYLOG_E("Invalid array");
    return;
  }
  // The add takes over a reference, so one extra is taken and both arrays then share the inner
  // array.
  json_array_add_array_element(mJsonArray, json_array_ref(array.mJsonArray));
}

void JSONArray::addStrings(const std::vector<std::string>& strings) {
  if (!mJsonArray) {
    LYLOG_E("Invalid array");
    return;
  }
  for (const std::string& s : strings) json_array_add_string_element(mJsonArray, s.c_str());
}

void JSONArray::appendElements(JsonArray* other) {
  if (!mJsonArray || !other) {
    LYLOG_E("Invalid array");
    return;
  }
  const guint length = json_array_get_length(other);
  for (guint i = 0; i < length; ++i) {
    // Each node is copied, so the source array keeps its own nodes.
    json_array_add_element(mJsonArray, json_node_copy(json_array_get_element(other, i)));
  }
}

std::string JSONArray::toString() const {
  if (!mJsonArray) return std::string();
  JsonNode* node = json_node_new(JSON_NODE_ARRAY);
  // The temporary node holds its own reference to the array, which json_node_free drops again.
  json_node_set_array(node, mJsonArray);
  std::string text = nodeToString(node);
  json_node_free(node);
  return text;
}

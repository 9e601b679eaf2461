/*
 * Exercises the JSONObject and JSONArray wrappers: typed lookups, parse failures, loading from
 * files, and building and serialising documents. A lookup whose member is missing, of another
 * type, or out of range gives back the empty value of the type asked for: 0, an empty string or a
 * null pointer. Text that does not parse, and null wrapped pointers, throw instead. Arrays added
 * to an object or to another array are shared, while appendElements copies.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "misc/JSONArray.h"
#include "misc/JSONObject.h"
#include "tests/support/TestSupport.h"

using pictavo::test::TempDir;

// Members of the wrong type or missing, and indexes out of range, answer the
// empty value of the type asked for.
TEST(JSON, LookupsAnswerTheValueOrTheEmptyOne) {
  // One document with a member of each JSON type, so that every getter can be tried against a
  // wrong type as well as the right one.
  JSONObject o(std::string(R"({"i": 1, "d": 0.0, "f": 2.5, "s": "text", "b": true, "n": null,
                               "a": [1, "x", {"k": 3}, null], "o": {"k": "v"}})"));
  // getDouble also reads the integer member: "i" is 1 and comes back as 1.0.
  EXPECT_EQ(std::tuple(o.getDouble("i"), o.getDouble("d"), o.getDouble("f")), std::tuple(1.0, 0.0, 2.5));
  // getString of the integer member "i" gives an empty string, not "1".
  EXPECT_EQ(std::tuple(o.getInt("i"), o.getInt("missing"), o.getString("s"), o.getString("missing"),
                       o.getString("i")),
            std::tuple(1, 0, std::string("text"), std::string(), std::string()));
  EXPECT_TRUE(o.getBoolean("b") && o.isNull("n") && !o.isNull("i") && o.hasMember("a") && !o.hasMember("z"));
  EXPECT_EQ(o.getArray("s"), nullptr);
  EXPECT_EQ(o.getObject("a"), nullptr);
  // getArray hands back a new heap object that the caller deletes, so it is held in a unique_ptr.
  std::unique_ptr<JSONArray> a(o.getArray("a"));
  ASSERT_TRUE(a);
  EXPECT_EQ(std::tuple(a->getLength(), a->getInt(0), a->getDouble(0), a->getString(1), a->getString(0)),
            std::tuple(4, 1, 1.0, std::string("x"), std::string()));
  EXPECT_TRUE(a->isNull(3));
  std::unique_ptr<JSONObject> inner(a->getObject(2)), child(o.getObject("o"));
  ASSERT_TRUE(inner && child);
  EXPECT_EQ(inner->getInt("k"), 3);
  EXPECT_EQ(child->getString("k"), "v");
  // Index 4 equals the length, so 4, -1 and 7 all fall outside the four elements.
  for (int i : {4, -1, 7}) {
    EXPECT_EQ(a->getInt(i), 0) << i;
    EXPECT_EQ(a->getObject(i), nullptr) << i;
  }
}

TEST(JSON, BadDocumentsThrowAndAWrongRootIsEmpty) {
  for (const char* text : {"{bad", "", "   "})
    EXPECT_THROW(JSONObject(std::string(text)), std::exception) << text;
  EXPECT_THROW(JSONArray(std::string("")), std::exception);
  // A root that is an array still parses without throwing, but every object lookup answers empty
  // and toString gives an empty string.
  JSONObject notObject(std::string("[1, 2]"));
  EXPECT_EQ(std::tuple(notObject.getInt("x"), notObject.getString("x"), notObject.hasMember("x"),
                       notObject.toString()),
            std::tuple(0, std::string(), false, std::string()));
  EXPECT_EQ(notObject.getArray("x"), nullptr);
  // The reverse case: an object root read as an array has length 0.
  EXPECT_EQ(JSONArray(std::string("{}")).getLength(), 0);
  // Null wrapped pointers trip an assertion, which the test support raises as AssertionFired.
  EXPECT_THROW(JSONObject(static_cast<JsonObject*>(nullptr)), pictavo::test::AssertionFired);
  EXPECT_THROW(JSONArray(static_cast<JsonArray*>(nullptr)), pictavo::test::AssertionFired);
  TempDir dir;
  std::ofstream(dir.file("a.json")) << R"({"layouts": [1]})";
  std::ofstream(dir.file("root-array.json")) << "[{}]";
  std::ofstream(dir.file("empty.json")) << "";
  // With true as the second argument, the string names a file to read.
  std::unique_ptr<JSONArray> layouts(JSONObject(dir.file("a.json"), true).getArray("layouts"));
  ASSERT_TRUE(layouts);
  EXPECT_EQ(layouts->getLength(), 1);
  EXPECT_EQ(JSONObject(dir.file("root-array.json"), true).getArray("layouts"), nullptr);
  // An empty file throws just as an empty string does.
  EXPECT_THROW(JSONObject(dir.file("empty.json"), true), std::exception);
  EXPECT_THROW(JSONObject(dir.file("missing.json"), true), std::exception);
}

TEST(JSON, BuildersShareAndSerialise) {
  JSONArray strings(std::vector<std::string>{"a", "b"});
  EXPECT_EQ(strings.toString(), R"(["a","b"])");
  JSONObject object;
  object.setArray("list", strings);
  strings.addStrings({"c"});  // shared, not copied: later additions show in the object
  EXPECT_EQ(object.toString(), R"({"list":["a","b","c"]})");
  EXPECT_EQ(object.getMemberNames(), std::vector<std::string>{"list"});
  JSONArray outer, copy;
  outer.addArray(strings);
  EXPECT_EQ(outer.toString(), R"([["a","b","c"]])");
  // appendElements copies the elements, so the "d" added next does not appear in copy.
  copy.appendElements(strings.getJsonArray());
  strings.addStrings({"d"});
  EXPECT_EQ(copy.toString(), R"(["a","b","c"])");
  auto* heap = new JSONObject(std::string(R"({"k": 5})"));
  JSONObject kept(*heap);  // copies hold their own reference
  delete heap;
  EXPECT_EQ(kept.getInt("k"), 5);
}

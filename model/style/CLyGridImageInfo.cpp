/*
 * Parses one cell of a layout: its rectangle, its minimum width and height, and its handlers. The
 * cell owns every CLyGridHandlerInfo it creates and deletes them when it is destroyed, or before
 * it rethrows when parsing fails partway.
 */
#include "model/style/CLyGridImageInfo.h"

#include <cmath>
#include <memory>

#include "misc/JSONArray.h"
#include "misc/JSONObject.h"
#include "model/style/CLyGridHandlerInfo.h"
#include "model/style/CLyStyleParseError.h"
#include "platform/core/CLyLog.h"

namespace {

// This applies the same NaN, infinity and 1e6 limit as the handler parser.
float finiteFraction(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 1.0e6) {
    LYLOG_E("rect value is not a usable number");
    throw CLyStyleParseError("rect value out of range");
  }
  return static_cast<float>(value);
}

}  // namespace

CLyGridImageInfo::CLyGridImageInfo(const JSONObject* object) {
  if (!object) {
    LYLOG_E("object is nullptr!");
    throw CLyStyleParseError("cell object missing");
  }
  std::unique_ptr<JSONArray> pArray(object->getArray("rect"));
  std::unique_ptr<JSONArray> handlers(object->getArray("handlers"));
  if (!pArray || !handlers) {
    LYLOG_E("pArray is nullptr!");
    throw CLyStyleParseError("rect or handlers missing");
  }
  float edges[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // At most four numbers are read, and missing ones stay 0. For example, rect [0.1, 0.2] becomes
  // (0.1, 0.2, 0, 0).
  const int count = pArray->getLength() < 4 ? pArray->getLength() : 4;
  for (int i = 0; i < count; ++i) edges[i] = finiteFraction(pArray->getDouble(i));
  mRect.set(edges[0], edges[1], edges[2], edges[3]);
  mMinWidth = finiteFraction(object->getDouble("min_width"));
  mMinHeight = finiteFraction(object->getDouble("min_height"));

  const int handlerCount = handlers->getLength();
  // A constructor that throws never runs its destructor, so this block frees the handlers built so
  // far before it rethrows.
  try {
    for (int i = 0; i < handlerCount; ++i) {
      std::unique_ptr<JSONObject> __obj(handlers->getObject(i));
      if (!__obj) {
        LYLOG_E("__obj is nullptr!");
        throw CLyStyleParseError("handler is not an object");
      }
      addHandler(new CLyGridHandlerInfo(__obj.get()));
    }
  } catch (...) {
    for (CLyGridHandlerInfo* handler : mHandlers) delete handler;
    mHandlers.clear();
    throw;
  }
}

CLyGridImageInfo::~CLyGridImageInfo() {
  for (CLyGridHandlerInfo* handler : mHandlers) delete handler;
}

// rect needs room for four floats, written in the order x1, y1, x2, y2.
bool CLyGridImageInfo::getDrawRect(float* rect) const {
  if (!rect) {
    LYLOG_E("rect is nullptr");
    return false;
  }
  rect[0] = mRect.x1;
  rect[1] = mRect.y1;
  rect[2] = mRect.x2;
  rect[3] = mRect.y2;
  return true;
}

CLyGridHandlerInfo* CLyGridImageInfo::getHandlerInfo(int nIndex) const {
  if (nIndex < 0 || nIndex >= getHandlerCount()) {
    LYLOG_E("nIndex(%d) is bigger and equal than size(%d)", nIndex, getHandlerCount());
    return nullptr;
  }
  return mHandlers[nIndex];
}

// The cell takes ownership of a non-null handler and ignores a null one.
void CLyGridImageInfo::addHandler(CLyGridHandlerInfo* handler) {
  if (!handler) {
    LYLOG_E("handler is nullptr!");
    return;
  }
  mHandlers.push_back(handler);
}

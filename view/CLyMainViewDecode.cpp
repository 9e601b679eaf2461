// Decoding the photos of the collage: one thread per photo, results kept
// under the view's mutex and merged into the source items on the main loop,
// where the collage is drawn (a photo is never swapped under a drawing).

#include <algorithm>
#include <cstring>
#include <new>

#include "app-assist/WWindowController.h"
#include "codec/Bitmap.h"
#include "common/CLyAppData.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyDecodePrefetch.h"
#include "model/CLyImageDecoderThread.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/app.h"
#include "platform/core/CLyLog.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

bool CLyMainView::isDecoding() const {
  return _pv->decoding;
}

void CLyMainView::_lock() {
  const int ret = pthread_mutex_lock(&_pv->mutex);
  if (ret != 0) LYLOG_E("Mutex error occur [%d],[%s]", ret, strerror(ret));
}

void CLyMainView::_unlock() {
  const int ret = pthread_mutex_unlock(&_pv->mutex);
  if (ret != 0) LYLOG_E("Mutex error occur [%d],[%s]", ret, strerror(ret));
}

// A later launch request: the running batch ends (its results are dropped)
// and the model starts empty.
void CLyMainView::_resetBatch() {
  for (CLyImageDecoderThread* thread : _pv->decoderThreads) thread->cancel();
  for (CLyImageDecoderThread* thread : _pv->decoderThreads) delete thread;  // joins
  _pv->decoderThreads.clear();
  _lock();
  for (auto& photo : _pv->pending) delete photo.bitmap;
  _pv->pending.clear();
  _pv->expectedResults = _pv->receivedResults = _pv->failedResults = 0;
  _unlock();
  _pv->decoding = false;
  _pv->decodeMode = DECODE_INITIAL;
  _pv->previousPath.clear();
  if (CLyMultiGrid* grid = getMultiGrid()) grid->clearSelection();
  _pv->drawRectList->clear(true);
  _pv->srcItemList->clear(true);
  _pv->imagePaths.clear();
}

void CLyMainView::_decodeAllImages() {
  std::vector<int> indexes;
  for (int i = 0; i < _pv->srcItemList->count(); ++i) indexes.push_back(i);
  _startDecoding(indexes);
}

void CLyMainView::_decodeAddedImages() {
  std::vector<int> indexes;
  for (int i = 0; i < _pv->srcItemList->count(); ++i) {
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
    if (item && !item->getBitmap()) indexes.push_back(i);
  }
  _startDecoding(indexes);
}

// One thread per photo of `indexes` (empty cells have none).
void CLyMainView::_startDecoding(const std::vector<int>& indexes) {
  float maxW = 0, maxH = 0;
  CLyAppData::getInstance()->getMaxDecodingSize(&maxW, &maxH);
  std::vector<CLyImageDecoderThread*> threads;
  for (int i : indexes) {
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
    if (!item) {
      LYLOG_E("Invalid srcItem");
      continue;
    }
    if (item->isFake()) continue;
    auto* thread = new (std::nothrow) CLyImageDecoderThread;
    if (!thread) {
      LYLOG_E("Failed to create thread object");
      continue;
    }
    thread->set(i, item->getPath(), this);
    thread->setMaxDecodingSize(maxW, maxH);
    threads.push_back(thread);
  }
  _lock();
  _pv->expectedResults = (int)threads.size();
  _pv->receivedResults = 0;
  _unlock();
  if (threads.empty()) return;
  // The launch's photos may show their EXIF thumbnails at once; each
  // sharpens when its decode comes in.
  bool previews = false;
  // A state's photos show once their edits are replayed.
  for (int i : _pv->decodeMode == DECODE_RESTORE ? std::vector<int>() : indexes) {
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
    if (!item || item->isFake() || item->getBitmap()) continue;
    if (Bitmap* thumbnail = CLyDecodePrefetch::getInstance().thumbnail(item->getPath())) {
      item->setBitmap(thumbnail, true);
      previews = true;
    }
  }
  if (previews) {
    LYLOG_D("Thumbnails first");
    _drawGrid();
  }
  _pv->decoding = true;
  _pv->decoderThreads = threads;
  _endDecodeStartupAfterNextFrame();
  for (CLyImageDecoderThread* thread : threads) {
    // A thread that cannot start reports its photo as not decoded, so that
    // the batch still completes.
    if (!thread->start()) onInvalidateMultiGrid(thread->getIndex(), nullptr);
  }
}

void CLyMainView::__onFirstFrameOfDecoding(void*, Evas* evas, void*) {
  CLyDecodePrefetch::getInstance().endStartup();
  evas_event_callback_del(evas, EVAS_CALLBACK_RENDER_POST, __onFirstFrameOfDecoding);
}

// The launch's decodes left the window a core until it has shown the
// screen; once that frame is drawn, they take every core.
void CLyMainView::_endDecodeStartupAfterNextFrame() {
  static bool registered = false;
  if (registered || !_pv->baseLayout) return;
  registered = true;
  evas_event_callback_add(evas_object_evas_get(_pv->baseLayout), EVAS_CALLBACK_RENDER_POST,
                          __onFirstFrameOfDecoding, nullptr);
}

void CLyMainView::onInvalidateMultiGrid(int index, Bitmap* bitmap) {
  LYLOG_D("Need to update multigrid");
  if (!_processDecodedImage(index, bitmap)) return;
  if (!_pv->decoderPipe) {
    LYLOG_E("Invalid pipe");
    return;
  }
  // One writer at a time: an Ecore pipe writes a message's size and its
  // bytes apart, and two threads writing at once break its framing for good
  // (the batch then never completes).
  _lock();
  const bool written = ecore_pipe_write(_pv->decoderPipe, "", 1);
  _unlock();
  if (!written) LYLOG_E("Failed to write pipe");
}

// On a decoder thread: counts the result and keeps it for the main loop,
// which shows each photo as it comes (true: wake the main loop).
bool CLyMainView::_processDecodedImage(int index, Bitmap* bitmap) {
  _lock();
  ++_pv->receivedResults;
  if (!bitmap) ++_pv->failedResults;
  _pv->pending.push_back({index, bitmap});
  if (_pv->receivedResults < _pv->expectedResults)
    LYLOG_D("count : %d / %d", _pv->receivedResults, _pv->expectedResults);
  _unlock();
  return true;
}

void CLyMainView::_onDecoderPipe() {
  _lock();
  std::vector<CLyDecodedPhoto> results;
  results.swap(_pv->pending);
  const bool complete = _pv->expectedResults > 0 && _pv->receivedResults >= _pv->expectedResults;
  const int failed = _pv->failedResults;
  const int expected = _pv->expectedResults;
  _unlock();
  if (!_pv->decoding) {
    // A message of a batch that was dropped meanwhile.
    for (auto& photo : results) delete photo.bitmap;
    return;
  }
  bool arrived = false;
  for (auto& photo : results) {
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(photo.index);
    if (!item) {
      LYLOG_E("Failed to get srcItem[%d]", photo.index);
      delete photo.bitmap;
      continue;
    }
    if (photo.bitmap) {
      // The photo replaced may come back by undo.
      if (_pv->decodeMode == DECODE_REPLACED && item->getBitmap())
        _keepPhoto(_pv->previousPath, item->getEdits(), item->takeBitmap());
      item->setBitmap(photo.bitmap, true);
      item->setChecked(false);
      // A photo decoded for a state gets its edits back; any other is new.
      if (_pv->decodeMode == DECODE_RESTORE)
        _replayEdits(item);
      else
        item->setEdits({});
      arrived = true;
    } else {
      item->setChecked(true);
    }
  }
  if (!complete) {
    // A photo of the first batch sharpens (or appears) as soon as it is in.
    if (arrived && _pv->decodeMode == DECODE_INITIAL) _drawGrid();
    return;
  }
  for (CLyImageDecoderThread* thread : _pv->decoderThreads) delete thread;  // all finished: joins at once
  _pv->decoderThreads.clear();
  if (_pv->decodeMode == DECODE_INITIAL) CLyDecodePrefetch::getInstance().clear();

  const bool allFailed = failed == expected;
  _pv->redrawPending = !allFailed;
  if (_pv->decodeMode == DECODE_REPLACED) {
    // A replacement that failed leaves the old photo: its bitmap was never
    // replaced, only its path is given back.
    for (int i = 0; i < _pv->srcItemList->count(); ++i) {
      CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
      if (!item || !item->isChecked()) continue;
      item->setChecked(false);
      item->setPath(_pv->previousPath);
      if (i < (int)_pv->imagePaths.size()) _pv->imagePaths[i] = _pv->previousPath;
      _pv->redrawPending = false;
    }
    _pv->previousPath.clear();
  } else if (_pv->decodeMode == DECODE_RESTORE) {
    // A photo of a state that cannot be decoded leaves its cell empty.
    for (int i = 0; i < _pv->srcItemList->count(); ++i) {
      CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
      if (!item || !item->isChecked()) continue;
      item->release();
      item->setFake(true);
      item->setChecked(false);
      item->setPath(std::string());
      item->setEdits({});
    }
    _pv->redrawPending = false;
  } else {
    _removeInvalidDecodedImages(allFailed && _pv->decodeMode == DECODE_ADDED);
  }
  _lock();
  _pv->expectedResults = _pv->receivedResults = 0;
  _unlock();

  const int finishedMode = _pv->decodeMode;
  const bool restored = _pv->decodeMode == DECODE_RESTORE;
  _pv->decodeMode = DECODE_INITIAL;
  _pv->decoding = false;

  if (restored) {
    _lock();
    _pv->failedResults = 0;
    _unlock();
    _finishApplyState();
  } else {
    _validateItemsCount();
    _drawGrid();

    // A new set of photos starts the history; added or replaced ones are a step.
    if (finishedMode == DECODE_INITIAL)
      _resetHistory();
    else
      _commitEdit();
  }
  _enableSaveButton(true);
  app_assist::WTimer::addIdler(
      [this](void*) {
        if (CLyAppData::getInstance()->getWindowRotation() % 180 == 0)
          _moveToolbarAndTitleInside(true);
        else
          LYLOG_D("Landscape mode");
        if (_pv->launchRequest) {
          CLyUtil::replyToLaunchRequest(_pv->launchRequest, APP_CONTROL_RESULT_SUCCEEDED);
          app_control_destroy(_pv->launchRequest);
          _pv->launchRequest = nullptr;
        }
        if (_pv->offered) _offerCollageEdit();
        return false;
      },
      nullptr, _pv->baseLayout);
  LYLOG_D("Pipe done");
}

// Failed photos leave the collage; when every photo of an addition failed
// and one of the first two cells is affected, that cell becomes empty
// instead, so that two cells remain.
void CLyMainView::_removeInvalidDecodedImages(bool keep) {
  for (int i = _pv->srcItemList->count() - 1; i >= 0; --i) {
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
    if (!item || !item->isChecked()) continue;
    if (keep && i <= 1) {
      _resetFakeDecodedImage(i);
      break;
    }
    _pv->srcItemList->remove(i, true);
    if (i < (int)_pv->imagePaths.size()) _pv->imagePaths.erase(_pv->imagePaths.begin() + i);
  }
}

void CLyMainView::_resetFakeDecodedImage(int index) {
  CLyMultiGridSrcItem* item = _pv->srcItemList->get(index);
  if (!item) return;
  LYLOG_W("Decoding fake image : %d", index);
  item->release();
  item->setFake(true);
  item->setChecked(false);
  item->setPath(std::string());
  if (index < (int)_pv->imagePaths.size()) _pv->imagePaths.erase(_pv->imagePaths.begin() + index);
}

void CLyMainView::_endProgram(bool notify) {
  if (notify) _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGES_COLLAGE_NOT_CREATED");
  if (_pv->launchRequest) {
    CLyUtil::replyToLaunchRequest(_pv->launchRequest, APP_CONTROL_RESULT_FAILED);
    app_control_destroy(_pv->launchRequest);
    _pv->launchRequest = nullptr;
  }
  ui_app_exit();
}

void CLyMainView::_validateItemsCount() {
  int count = _pv->srcItemList->count();
  LYLOG_D("count : %d ", count);
  if (count == 0) {
    LYLOG_W("At least 1 image is needed to construct collage : %d", count);
    _endProgram(true);
    return;
  }
  if (_pv->failedResults == 1)
    _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGE");
  else if (_pv->failedResults > 1)
    _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGES");
  _lock();
  _pv->failedResults = 0;
  _unlock();
  if (count >= _pv->imageCount) return;
  if (count == 1) {
    CLyMultiGridSrcItem* only = _pv->srcItemList->get(0);
    if (!only || only->isFake()) {
      LYLOG_E("Only fake item left");
      _endProgram(false);
      return;
    }
    auto* empty = new (std::nothrow) CLyMultiGridSrcItem(std::string(), true);
    if (!empty) {
      LYLOG_E("Failed to create fake item");
      _endProgram(false);
      return;
    }
    LYLOG_W("Add fake item");
    _pv->srcItemList->add(empty);
    count = 2;
  }
  _pv->imageCount = count;
  _setLayoutStyle(_pv->layoutStyle, false);
  _updateLayoutIcon();
}

void CLyMainView::_drawGrid() {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) return;
  grid->setSingleImageMode(_pv->imagePaths.size() == 1 || _hasEmptyCell());
  grid->refresh();
  _pv->redrawPending = false;
}

void CLyMainView::_setLayoutStyle(int style, bool keepRects) {
  LYLOG_D("count cmp: %d/%d", (int)_pv->imagePaths.size(), _pv->srcItemList->count());
  LYLOG_D("not pile");
  const int last = CLyMultiGridStyleManager::getInstance().getGridLayoutCount(_pv->srcItemList->count()) - 1;
  style = std::max(0, std::min(style, last));
  LYLOG_D("currentLayout: %d, layoutStyle: %d", _pv->layoutStyle, style);
  _pv->layoutStyle = style;
  _pv->drawRectList->setStyleIndex(style);
  if (!keepRects) _loadDrawRects(style);
}

void CLyMainView::_loadDrawRects(int style) {
  CLyMultiGridStyleManager& styles = CLyMultiGridStyleManager::getInstance();
  const int count = _pv->srcItemList->count();
  LYLOG_D("layoutStyle: %d, currentItemCnt: %d", style, count);
  if (style < 0 || style >= styles.getGridLayoutCount(count)) {
    LYLOG_E("Invalid layout style[%d]", style);
    return;
  }
  float rects[CLyMultiGridDrawRectList::kMaxItems][4] = {};
  if (!styles.getDrawRects(count, _pv->ratio, style, rects)) {
    LYLOG_E("failed to get DrawRects");
    return;
  }
  _pv->drawRectList->clear(true);
  for (int i = 0; i < count; ++i) {
    LYLOG_D("FloatRectangle: %f %f %f %f", rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
    auto* rect = new (std::nothrow) CLyFloatRectangle(rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
    if (!rect) {
      LYLOG_E("Failed to create rect");
      return;
    }
    if (!_pv->drawRectList->addItem(rect)) delete rect;
  }
}

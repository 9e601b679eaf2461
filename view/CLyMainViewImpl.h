#pragma once
// The private record of the collage screen, shared by the files that make
// up CLyMainView (screen, decoding, options, saving).

#include <Ecore.h>
#include <pthread.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app-assist/WTimer.h"
#include "manager/CLyControlManager.h"
#include "model/CLyUndoHistory.h"
#include "platform/app_control.h"
#include "view/CLyMainView.h"

class Bitmap;
class CLyImageDecoderThread;
class CLyMultiGridDrawRectList;
class CLyMultiGridSrcItemList;

// A decoder thread's result, waiting for the main loop.
struct CLyDecodedPhoto {
  int index;
  Bitmap* bitmap;  // null: the photo could not be decoded
};

struct _CLyMainViewImpl {
  CLyMainView* view = nullptr;
  Evas_Object* window = nullptr;  // whose "rotation,changed" the view follows
  Evas_Object* baseLayout = nullptr;
  Evas_Object* saveButton = nullptr;
  Evas_Object* backButton = nullptr;
  // The first accepted launch request, answered once its photos are in.
  app_control_h launchRequest = nullptr;
  Ecore_Pipe* decoderPipe = nullptr;

  CLyMultiGridDrawRectList* drawRectList = nullptr;  // owned
  CLyMultiGridSrcItemList* srcItemList = nullptr;    // owned; one item per cell
  int imageCount = 0;

  // Decode bookkeeping, guarded by `mutex` while decoder threads report.
  int expectedResults = 0;
  int receivedResults = 0;
  int failedResults = 0;
  pthread_mutex_t mutex;
  std::vector<CLyImageDecoderThread*> decoderThreads;  // owned, of the running batch
  std::vector<CLyDecodedPhoto> pending;                // results not yet merged (guarded)
  bool decoding = false;                               // a batch runs (main loop only)

  int ratio = 0;        // 0 square, 2 three by four, 3 nine by sixteen
  int layoutStyle = 0;  // index into the layouts of the current image count
  int currentTab = CLyMainView::TAB_NONE;

  bool discardConfirmed = false;
  bool toolbarAtBottom = false;  // an option panel is open under the toolbar
  bool cellFocused = false;      // the toolbar shows the cell actions
  bool moreMenuShown = false;
  bool redrawPending = false;
  bool panelOpening = false;  // another panel replaces the one being closed
  int decodeMode = CLyMainView::DECODE_INITIAL;

  std::string savedPath;
  std::string previousPath;  // of a photo being replaced, until the new one is in
  std::vector<std::string> imagePaths;

  // A state being applied while its photos decode (DECODE_RESTORE).
  std::unique_ptr<CLyCollageState> restoring;
  int restoreMissing = 0;  // its photos found moved, changed or gone before it was applied
  std::function<void(int)> stateApplied;
  // The state of a lone photo that is a saved collage, offered for editing
  // once the photo shows.
  std::unique_ptr<CLyCollageState> offered;

  CLyControlManager controls;
  CLyGengrid* toolbar = nullptr;  // lives in the layout; forgotten when destroyed
  app_assist::WTimerWeakPtr panelTimer;
  app_assist::WTimerWeakPtr effectIdler;

  Evas_Object* keyCatcher = nullptr;  // holds the screen's key grabs; a member of the base layout
  int menuCursor = 0;                 // the entry of an open menu that Enter chooses
  int panelCursor = -1;               // the option, slider or colour of an open panel the keys are on
  int swapSource = -1;                // a cell whose photo waits for the cell to swap with

  std::unique_ptr<CLyUndoHistory> history;  // from the first photos on
  bool applyingHistory = false;             // an undo or redo is being applied
  int refocus = -1;                         // the cell to focus again after it
  std::string lastEditKind;                 // an edit that goes on amends its step (a slider moving)

  explicit _CLyMainViewImpl(CLyMainView* owner) : view(owner) { pthread_mutex_init(&mutex, nullptr); }
  ~_CLyMainViewImpl() { pthread_mutex_destroy(&mutex); }
};

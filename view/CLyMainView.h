#pragma once
// The collage screen: the collage in the middle, a title with a back and a
// Save button, a "more" menu, and a bottom toolbar whose tabs open the
// layout, ratio and border panels (with a cell selected: rotate, replace,
// effect and remove). It owns the photos (source items) and the cells
// (draw-rectangle list), decodes the photos on threads of their own and
// merges their results back on the main loop, and answers the launch request.
//
// CLyMainView.cpp builds the screen and follows the selection;
// CLyMainViewDecode.cpp decodes; CLyMainViewOptions.cpp runs the toolbar,
// the panels and the cell actions; CLyMainViewSave.cpp saves, shares and
// leaves. They share the private record of CLyMainViewImpl.h.

#include <Elementary.h>

#include <functional>
#include <string>
#include <vector>

#include "app-assist/WContentViewController.h"
#include "app-assist/WPopupController.h"
#include "common/ILyEventListener.h"
#include "model/CLyCollageState.h"
#include "model/ILyMultiGridListener.h"
#include "platform/app_control.h"

class Bitmap;
class CLyEvent;
class CLyGengrid;
class CLyMultiGrid;
class CLyMultiGridDrawRectList;
class CLyMultiGridSrcItem;
class CLyMultiGridSrcItemList;
class CLyUndoHistory;
class CLyFloatRectangle;
struct _CLyMainViewImpl;
namespace app_assist {
class WMenuPopupController;
}

class CLyMainView : public app_assist::WContentViewController,
                    public ILyEventListener,
                    public ILyMultiGridListener {
 public:
  // Toolbar tabs (the panels they open), -1 when none is current.
  enum Tab { TAB_NONE = -1, TAB_LAYOUT = 0, TAB_RATIO = 1, TAB_BORDER = 2 };
  // What the decoder threads of the running batch are for.
  enum DecodeMode { DECODE_INITIAL = 0, DECODE_ADDED = 1, DECODE_REPLACED = 2, DECODE_RESTORE = 3 };
  // Evas object names of the screen's popups.
  static constexpr const char* kDiscardPopupName = "Main view discard popup";
  static constexpr const char* kLowMemoryPopupName = "Main view low memory popup";
  static constexpr const char* kEditCollagePopupName = "Main view edit collage popup";

  CLyMainView();
  CLyMainView(const CLyMainView&) = delete;
  CLyMainView& operator=(const CLyMainView&) = delete;

  const char* getClassName() const override { return "CLyMainView"; }

  // A launch request (or the picker's answer): keeps at most six photo paths
  // and loads them. The first accepted request is kept and answered once the
  // photos are in; a later one replaces the photos of this view. False when
  // the request holds no usable photo (notified).
  bool onAppControlRequest(app_control_h request, bool first);

  void onEvent(const CLyEvent& event) override;
  // Called on a decoder thread with the photo of source item `index` (null
  // when it could not be decoded); the view owns the bitmap from here on.
  void onInvalidateMultiGrid(int index, Bitmap* bitmap) override;

  // For the application, its tests and the screenshot command.
  CLyMultiGrid* getMultiGrid() const;
  const CLyMultiGridDrawRectList* getDrawRectList() const;
  const CLyMultiGridSrcItemList* getSrcItemList() const;
  CLyGengrid* getToolbar() const;
  Evas_Object* getSaveButton() const;
  int getImageCount() const;
  int getLayoutStyle() const;
  int getRatio() const;
  int getCurrentTab() const;
  const std::vector<std::string>& getImagePaths() const;
  const std::string& getSavedPath() const;
  // True from a batch's start until its photos are merged on the main loop.
  bool isDecoding() const;

  // ---- the edit state (CLyMainViewState.cpp)
  // The collage as it is on the screen: layout, ratio, cells as dragged,
  // border, colour, and per cell the photo, its edits and its crop. Cheap
  // (no file is read): fingerprints stay empty.
  CLyCollageState captureState() const;
  // Brings the screen to `state`. Cells whose photo and edits equal those of
  // a cell on the screen keep its bitmap and the state applies at once;
  // other photos are decoded and their edits replayed first (isDecoding()
  // until then; a photo that cannot be decoded leaves its cell empty, with a
  // notification). The collage is marked changed. False, with nothing
  // changed, for an invalid state, one whose layout does not exist, or while
  // a batch is decoding.
  bool applyState(const CLyCollageState& state);

  // Undo and redo as the keys and the more menu run them; false when there
  // is nothing to undo (redo) or photos are decoding.
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;
  // The undo history (for tests and the benchmark).
  const CLyUndoHistory* getHistory() const;
  // Called whenever a state has been applied completely (also after its
  // decoding), with the number of cells that stayed empty for want of a photo
  // (those are notified).
  void setStateAppliedCallback(std::function<void(int emptied)> callback);

 protected:
  ~CLyMainView() override;
  Evas_Object* onCreateView(Evas_Object* parent, void* param) override;
  void onDestroy() override;
  void onPushed(Elm_Object_Item* item) override;
  bool onPop() override;

 private:
  friend struct _CLyMainViewImpl;

  // ---- building (CLyMainView.cpp)
  void _createTitleButtons(Evas_Object* parent);
  void _createToolbar();
  void _fillToolbar(bool focused);
  void _updateLayoutIcon();
  void _updateRatioIcon();
  void _createGesture();
  void _processGestureEvent(int type, int state, void* info);
  void _createMultiGrid();
  void _emitSignal(const char* signal);
  void _emitOrientation();
  static void __onWindowRotation(void* data, Evas_Object* obj, void* event);
  static void __onToolbarAtBottom(void* data, Evas_Object* obj, const char* emission, const char* source);
  void _onWindowRotated();
  void _moveToolbarBottom(bool bottom);
  void _moveToolbarAndTitleInside(bool inside);
  void _enableSaveButton(bool request);
  bool _isGridChanged() const;
  void _onMouseDown(int index);
  void _onCellClicked();
  void _onEmptyCellPressed();
  void _onCellsSwapped(int from, int to);
  void _updateButtonsStatus(bool focused);
  void _focusOutGrid();
  void _notify(const char* textId);

  // ---- decoding (CLyMainViewDecode.cpp)
  void _resetBatch();
  void _onDecoderPipe();
  void _decodeAllImages();
  void _decodeAddedImages();
  void _startDecoding(const std::vector<int>& indexes);
  void _endDecodeStartupAfterNextFrame();
  static void __onFirstFrameOfDecoding(void* data, Evas* evas, void* info);
  bool _processDecodedImage(int index, Bitmap* bitmap);
  void _removeInvalidDecodedImages(bool keep);
  void _resetFakeDecodedImage(int index);
  void _onDecodingDone();
  void _validateItemsCount();
  void _drawGrid();
  void _setLayoutStyle(int style, bool keepRects);
  void _loadDrawRects(int style);
  void _endProgram(bool notify);
  void _lock();
  void _unlock();

  // ---- toolbar, panels and cell actions (CLyMainViewOptions.cpp)
  void _onToolbarItem(int index, Elm_Object_Item* clicked, Elm_Object_Item* previous);
  void _openPanel(int tab);
  void _closeOptionPanel();
  void _resetToolbarSelectState();
  void _createGengridOptions(int tab);
  void _onOptionItem(int tab, int index, Elm_Object_Item* clicked, Elm_Object_Item* previous);
  void _updateGridSettings(int tab, int index);
  void _createBorderOptions();
  void _updateGridBorder(int index, double value);
  void _createColorSelector();
  void _updateGridBg(int r, int g, int b, int a);
  void _restoreBorderOptionsForColorPicker();
  void _closePanelControl(const char* part, const char* hideSignal);
  void _launchPicker(int maxCount);
  void _launchReplacePicker();
  void _addGridImages(const std::vector<std::string>& picked);
  void _replaceGridImage(const std::string& path);
  void _removeGridImage();
  void _rotateGrid();
  void _createEditEffectView();
  void _updateGridImageBitmap(Bitmap* bitmap, int index, const std::string& path, const CLyCellEdit& edit);

  // ---- the edit state (CLyMainViewState.cpp)
  bool _applyState(const CLyCollageState& state, int missing);
  void _replayEdits(CLyMultiGridSrcItem* item);
  void _finishApplyState();
  bool _hasEmptyCell() const;
  void _offerCollageEdit();
  void _editCollage(CLyCollageState state);

  // ---- keys, cell menus, swap by choosing, accessible names (CLyMainViewKeys.cpp)
  void _createKeyCatcher();
  static void __onKeyDown(void* data, Evas* evas, Evas_Object* obj, void* info);
  bool _keysActive() const;
  bool _onKey(const char* key, bool ctrl, bool shift, bool alt);
  std::vector<CLyFloatRectangle> _cellFractions() const;
  void _focusCell(int index, bool forward);
  struct _MenuEntry {
    const char* textId;
    std::function<void()> action;
  };
  bool _showMenu(const std::vector<_MenuEntry>& entries, bool byKeys);
  void _showCellActionsMenu();
  void _showCollageMenu();
  bool _onMenuKey(const char* key, bool shift);
  void _openPanelByKeys(int tab);
  bool _onPanelKey(const char* key, bool shift);
  bool _isPanelOpen() const;
  void _trackMenu(app_assist::WMenuPopupController* menu, bool byKeys = false);
  void _startSwapPick(int index);
  void _finishSwapPick(int target);
  void _setAccessNames();

  // ---- undo and redo (CLyMainViewUndo.cpp)
  bool _undo();
  bool _redo();
  bool _canUndo() const;
  bool _canRedo() const;
  bool _applyHistoryState(const CLyCollageState* state, bool undoing);
  void _commitEdit(const char* kind = nullptr);
  void _resetHistory();
  void _onStateApplied();
  void _keepPhoto(const std::string& path, const std::vector<CLyCellEdit>& edits, Bitmap* bitmap);
  Bitmap* _takeKeptBitmap(const std::string& path, const std::vector<CLyCellEdit>& edits, int& turns);

  // ---- saving, the more menu and leaving (CLyMainViewSave.cpp)
  void _saveBtnSelected();
  void _moreBtnSelected();
  bool _saveFile();
  bool _saveGrid(bool toSdCard, const std::string& path);
  void _share();
  void _showLowMemoryPopup();
  void _launchSettingsStorage();
  void _showChoicePopup(const char* name, const char* titleId, const char* textId, const char* closeId,
                        const char* actionId, app_assist::WPopupController::ButtonHandler action);
  void _showDiscardPopup();

  // The view that picker answers go to (null once it is gone).
  static CLyMainView* sPickerOwner;

  _CLyMainViewImpl* _pv;
};

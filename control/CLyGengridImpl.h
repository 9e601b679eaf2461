#pragma once
// Private state of CLyGengrid and the steps behind it: the item class
// callbacks, the gengrid's smart callbacks, the layout for a rotation, and
// the item state signals. The gengrid carries "__@LYGengridInstance" so the
// item class callbacks, which only receive the gengrid, find this record.

#include <Elementary.h>

#include <memory>
#include <string>
#include <vector>

#include "app-assist/WTimer.h"
#include "control/CLyBaseGengrid.h"
#include "control/CLyGengrid.h"

#define LY_GENGRID_INSTANCE_KEY "__@LYGengridInstance"

class _CLyGengridImpl : public CLyBaseGengrid {
 public:
  // What an item appended with a label and an icon shows.
  struct ItemData {
    std::string label;
    std::string iconPath;
  };
  struct ClickEntry {
    CLyGengrid::ClickHandler handler;
    void* userData;
  };
  struct Size {
    int w = 0;
    int h = 0;
  };
  struct Align {
    double x = 0.0;
    double y = 0.5;
  };

  explicit _CLyGengridImpl(CLyGengrid* owner);
  ~_CLyGengridImpl() override;

  void onChangeLanguage() override;

  bool prepare(Evas_Object* win, Evas_Object* parent);
  bool ensureItemClass();
  void setItemStyle(const char* style);
  // Registers or drops the key callbacks so that only a grid with a
  // handler takes the key from the screen.
  void updateKeyCallbacks();

  Elm_Object_Item* append(void* data, CLyGengrid::ClickHandler handler, void* userData);
  ItemData* findItemData(const void* data) const;
  Elm_Object_Item* itemAt(int index) const;

  // Layout for the rotation `angle`; the rotate handler's answer (false without one).
  bool layout(int angle, bool callHandler);
  // The layout step again for the current rotation, without the handler.
  void relayout() { layout(angle, false); }
  // The alignment of the current orientation, along the scrolling axis only
  // while the items fit.
  void applyAlign();
  void rotate(int rotation);
  void select(Elm_Object_Item* item, bool selected, bool withSound);
  // Re-applies the item's selected state without the selection sound.
  void applyState(Elm_Object_Item* item);
  // Everything an item's view is told when it is made: label state (with
  // text hiding) and selected state. Gengrid sends no "realized" for views
  // it remakes on an item update or a new item class.
  void applyRealizedState(Elm_Object_Item* item);
  void setDisabled(Elm_Object_Item* item, bool disabled);
  void emitToRealized(const char* signal);
  void clear();

  static void emit(Elm_Object_Item* item, const char* signal);

  CLyGengrid* owner;
  bool languageUpdate = true;
  bool textHidden = false;
  bool textHiding = false;
  bool pressEffect = false;
  bool bringInOnRotate = true;
  Size portraitSize;
  Size landscapeSize;
  Elm_Gengrid_Item_Class* itemClass = nullptr;
  Elm_Object_Item* selectedItem = nullptr;
  Elm_Object_Item* pressedItem = nullptr;
  Align portraitAlign;
  Align landscapeAlign;
  CLyGengrid::KeyHandler moreKeyHandler;
  CLyGengrid::KeyHandler backKeyHandler;
  CLyGengrid::CloseHandler closeHandler;
  CLyGengrid::ContentGetter contentGetter;
  CLyGengrid::TextGetter textGetter;
  CLyGengrid::RotateHandler rotateHandler;
  std::vector<std::unique_ptr<ItemData>> itemData;
  std::vector<Elm_Object_Item*> disabledItems;
  std::vector<ClickEntry> clickEntries;

  const char* itemStyle;
  // Set while the code changes a selection: elementary then calls the
  // item's function, which must not count as a click.
  bool selectingFromCode = false;
  bool backKeyRegistered = false;
  bool moreKeyRegistered = false;
  bool landscapeLayout = false;
  int angle = 0;
  app_assist::WTimerWeakPtr bringInTimer;

 private:
  void _bringIn();
  void _onKey(bool back);

  static _CLyGengridImpl* __fromGengrid(Evas_Object* obj);
  static char* __getText(void* data, Evas_Object* obj, const char* part);
  static Evas_Object* __getContent(void* data, Evas_Object* obj, const char* part);
  static void __onClicked(void* data, Evas_Object* obj, void* event);
  static void __onUnselected(void* data, Evas_Object* obj, void* event);
  static void __onPressed(void* data, Evas_Object* obj, void* event);
  static void __onReleased(void* data, Evas_Object* obj, void* event);
  static void __onRealized(void* data, Evas_Object* obj, void* event);
  static void __onResize(void* data, Evas* e, Evas_Object* obj, void* event);
  static void __onBackKey(void* data, Evas_Object* obj, void* event);
  static void __onMoreKey(void* data, Evas_Object* obj, void* event);
  static void __onGengridDel(void* data, Evas_Object* obj);
};

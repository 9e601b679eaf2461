#pragma once
// A grid of buttons: the bottom toolbar, the option grids above it and the
// effect thumbnails. Each item has a translated label and an icon (or the
// screen's own getters), and a click runs its handler with the clicked and
// the previously clicked item. The control keeps the item states (selected,
// pressed, disabled, label hidden) on the theme through its item signals,
// also when items are realised again after scrolling or rotation.
//
// Building: construct, call the setters, prepare(win, parent), append the
// items, then attach through CLyControlManager (which calls create).
// Setters may also be called after prepare.

#include <Elementary.h>

#include <functional>

#include "control/CLyControl.h"

class CLyEvent;
struct _CLyGengridImpl;

class CLyGengrid : public CLyControl {
 public:
  // clicked, previously clicked (or null), the user data given with the item.
  using ClickHandler =
      std::function<void(Elm_Object_Item* clicked, Elm_Object_Item* previous, void* userData)>;
  // Back and more keys: the grid destroys itself unless the handler clears *destroy.
  using KeyHandler = std::function<void(bool* destroy)>;
  using CloseHandler = std::function<void(const CLyEvent& event)>;
  // The gengrid item class callbacks: item data, gengrid, part. A text
  // getter returns a heap string (freed by the gengrid).
  using ContentGetter = std::function<Evas_Object*(void* data, Evas_Object* obj, const char* part)>;
  using TextGetter = std::function<char*(void* data, Evas_Object* obj, const char* part)>;
  // Called on rotation with landscape = (angle is 90 or 270); true when it
  // changed the item class (for example the item style), so that the
  // realised items must take it again.
  using RotateHandler = std::function<bool(bool landscape)>;

  CLyGengrid();
  CLyGengrid(const CLyGengrid&) = delete;
  CLyGengrid& operator=(const CLyGengrid&) = delete;

  const char* getClassName() const override { return "CLyGengrid"; }

  // Creates the gengrid under `parent` and lays it out for the window's
  // current rotation (calling the rotate handler). False (logged) on a null
  // window or parent, or when the gengrid or its item class cannot be made.
  bool prepare(Evas_Object* win, Evas_Object* parent);

  // Item style of items appended from now on (and of realised items after a
  // rotation whose handler returned true); "pictavo/layout" by default.
  void setItemStyle(const char* style);
  void setItemSize(int portraitW, int portraitH, int landscapeW, int landscapeH);
  void setItemAlign(double portraitX, double portraitY, double landscapeX, double landscapeY);

  void setBackKeyHandler(KeyHandler handler);
  void setMoreKeyHandler(KeyHandler handler);
  void setCloseHandler(CloseHandler handler);
  void setContentGetter(ContentGetter getter);
  void setTextGetter(TextGetter getter);
  void setRotateHandler(RotateHandler handler);

  // Refresh the labels on a language change (default true).
  void setLanguageUpdate(bool update);
  // Current state of the labels, applied to items as they are realised.
  void setTextHidden(bool hidden);
  // Send the label state to items as they are realised (default false).
  void setTextHiding(bool hiding);
  // Show items pressed while a finger is on them (default false).
  void setPressEffect(bool effect);
  // Scroll the selected item into view after a rotation (default true).
  void setBringInOnRotate(bool bringIn);

  // An item showing the translated `label` (string id of the text domain
  // "pictavo") and the icon at `iconPath` (resource-relative or absolute).
  // Null (logged) for a null label or path, or before prepare.
  Elm_Object_Item* appendItem(const char* label, const char* iconPath, ClickHandler handler, void* userData);
  // An item whose data is the caller's `data`, for screens with their own getters.
  Elm_Object_Item* appendItem(void* data, ClickHandler handler, void* userData);

  // Shows `path` as the icon of `item` (an item appended with a label and a
  // path), keeping its selected state without the selection sound.
  void changeItemIcon(Elm_Object_Item* item, const char* path);
  // The same for the item that was clicked last.
  void changeItemIcon(const char* path);

  // Sets the selected state of `item` and shows it (disabled items stay
  // disabled), by default with the tap sound. Runs no click handler and
  // leaves the remembered item alone.
  void select(Elm_Object_Item* item, bool selected, bool withSound = true);
  // Applies the state to the item that was clicked last; false forgets it.
  void setSelectedItemState(bool selected);
  // The item that was clicked last, or null.
  Elm_Object_Item* getSelectedItem() const;
  // The item at `index` (from 0 in append order), or null when out of range.
  Elm_Object_Item* getItem(int index) const;
  Evas_Object* getGengrid() const;

  // Disabled items take no clicks and keep their disabled look after a
  // rotation; enabling an item again undoes that.
  void setItemDisabled(int index, bool disabled);
  void setAllItemsDisabled(bool disabled);

  // Hide or show the labels of all realised items, animated or at once.
  void hideItemText(bool hide);
  void hideItemTextWithoutEffect(bool hide);
  void showScrollbar(bool show);
  // Removes every item (and their handlers).
  void clearItem();

  // WINDOW_ROTATED: re-layout for the event's angle; CLOSE_OPTIONS: the close handler.
  void onEvent(const CLyEvent& event) override;

 protected:
  ~CLyGengrid() override;
  Evas_Object* onCreateView(Evas_Object* parent, void* param) override;
  void onDestroy() override;

 private:
  _CLyGengridImpl* _pv;
};

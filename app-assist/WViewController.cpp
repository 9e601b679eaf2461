/*
 * Binds a controller to one Evas object. create builds the view, tags it with the controller under
 * kViewInstanceKey, finds the window controller by walking up the tree, and hooks the object's
 * deletion. When that object is deleted, whether by destroy(), a parent or anything else,
 * __onViewDel closes an attached popup, runs onDestroy, expires the weak pointers and deletes the
 * controller. Subclasses supply the onCreate, onCreateView, onCreated and onDestroy steps.
 */
#include "app-assist/WViewController.h"

#include <cstdlib>
#include <cstring>

#include "app-assist/IWWindowController.h"
#include "app-assist/WDefine.h"
#include "app-assist/WDeletionHook.h"
#include "platform/core/CLyLog.h"

namespace app_assist {

// _self comes into being lazily in getWeakPtr; its deleter does nothing, so resetting it expires
// weak pointers without freeing the controller.
struct WViewControllerImpl {
  Evas_Object* _obj = nullptr;
  char* _name = nullptr;
  WViewControllerWeakPtr _popup;
  WViewController::CreateViewFunc _createViewFunc;
  IWWindowController* _windowController = nullptr;
  std::shared_ptr<WViewController> _self;
};

namespace {

// Uses the elementary parent widget when there is one, otherwise the smart parent, so the walk
// also crosses non-widget smart objects.
Evas_Object* parentOf(Evas_Object* obj) {
  if (elm_object_widget_check(obj)) {
    if (Evas_Object* parent = elm_object_parent_widget_get(obj)) return parent;
  }
  return evas_object_smart_parent_get(obj);
}

// Returns the nearest object that carries data under key, starting with from itself, or null at
// the top.
Evas_Object* findUpwards(Evas_Object* from, const char* key) {
  for (Evas_Object* obj = from; obj; obj = parentOf(obj))
    if (evas_object_data_get(obj, key)) return obj;
  return nullptr;
}

}  // namespace

WViewController::WViewController() : _pv(new WViewControllerImpl) {}

WViewController::~WViewController() {
  _pv->_self.reset();
  free(_pv->_name);
  delete _pv;
}

const char* WViewController::getClassName() const {
  return "WViewController";
}

bool WViewController::create(Evas_Object* parent, void* param) {
  // A repeated create reports success without calling onCreate again.
  if (_pv->_obj) return true;
  if (!onCreate(param)) return false;
  Evas_Object* view =
      _pv->_createViewFunc ? _pv->_createViewFunc(parent, param) : onCreateView(parent, param);
  if (!view) {
    LYLOG_E("No view object created!");
    return false;
  }
  // The view may not be linked into the widget tree yet: search from its
  // parent as well.
  Evas_Object* holder = findUpwards(view, kWindowInstanceKey);
  if (!holder && parent) holder = findUpwards(parent, kWindowInstanceKey);
  // A window controller must sit above the view or its parent; WWindowController::precreate sets
  // this key on the window.
  WASSERT_MSG(holder, "Cannot find window controll.");
  _pv->_windowController = static_cast<IWWindowController*>(evas_object_data_get(holder, kWindowInstanceKey));

  if (_pv->_name) evas_object_name_set(view, _pv->_name);
  evas_object_data_set(view, kViewInstanceKey, this);
  // From here the controller's lifetime follows the view object.
  wevasobject_add_deletion_hook(view, __onViewDel, this);
  _pv->_obj = view;
  onCreated();
  return true;
}

// The popup and onDestroy run while _obj is still set; nothing may touch self after the delete.
void WViewController::__onViewDel(void* data, Evas_Object* obj) {
  auto* self = static_cast<WViewController*>(data);
  evas_object_data_del(obj, kViewInstanceKey);
  // A popup shown for this view must not outlive it: its handlers refer to
  // the view.
  self->destroyPopup();
  self->onDestroy();
  self->_pv->_obj = nullptr;
  self->_pv->_self.reset();
  delete self;
}

// With a view, only the object is deleted here and __onViewDel finishes when the hook fires;
// without one, the teardown happens here.
void WViewController::destroy() {
  if (_pv->_obj) {
    evas_object_del(_pv->_obj);
    return;
  }
  onDestroy();
  _pv->_self.reset();
  delete this;
}

Evas_Object* WViewController::getEvasObj() const {
  return _pv->_obj;
}

void WViewController::setName(const char* name) {
  free(_pv->_name);
  // A null name clears the stored name, but the view object keeps its current name, since only a
  // non-null name is set on it.
  _pv->_name = name ? strdup(name) : nullptr;
  if (_pv->_obj && _pv->_name) evas_object_name_set(_pv->_obj, _pv->_name);
}

const char* WViewController::getName() const {
  return _pv->_name;
}

IWWindowController* WViewController::getWindowController() const {
  return _pv->_windowController;
}

WViewControllerWeakPtr WViewController::getWeakPtr() {
  // The deleter does nothing because deletion is driven by the view object, not by the shared
  // pointer.
  if (!_pv->_self) _pv->_self = std::shared_ptr<WViewController>(this, [](WViewController*) {});
  return _pv->_self;
}

Evas_Object* WViewController::getWindowBaseLayoutEvasObj() const {
  if (!_pv->_windowController) {
    LYLOG_E("Fail to get base layout!");
    return nullptr;
  }
  return _pv->_windowController->getBaseLayout();
}

void WViewController::setOnCreateView(CreateViewFunc func) {
  _pv->_createViewFunc = std::move(func);
}

bool WViewController::setPartContent(const char* part, WViewController* child) {
  if (!_pv->_obj) {
    LYLOG_E("Container object is not yet created!");
    return false;
  }
  // The child is created with this view as its parent; an already created child returns true and
  // is simply placed.
  if (!child || !child->create(_pv->_obj, nullptr)) {
    LYLOG_E("Fail to create the view");
    return false;
  }
  elm_object_part_content_set(_pv->_obj, part, child->getEvasObj());
  return true;
}

WViewController* WViewController::getPartContent(const char* part) const {
  if (!_pv->_obj) {
    LYLOG_E("Container object is not yet created!");
    return nullptr;
  }
  Evas_Object* content = elm_object_part_content_get(_pv->_obj, part);
  if (!content) {
    LYLOG_W("Content has not been set or the part does not exist!");
    return nullptr;
  }
  auto* vc = fromEvasObj(content);
  if (!vc) LYLOG_E("This is not a view controller object");
  return vc;
}

bool WViewController::hasPopup() const {
  return !_pv->_popup.expired();
}

void WViewController::attachPopup(WViewController* popup) {
  if (!popup) {
    LYLOG_E("Invalid popup");
    return;
  }
  // The popup goes on the tagged base layout; failing that, on the top widget, and with no view at
  // all the parent is null.
  Evas_Object* parent = _pv->_obj ? findUpwards(_pv->_obj, kBaseLayoutTagKey) : nullptr;
  if (!parent) {
    LYLOG_E("Cannot find parent View!");
    parent = _pv->_obj ? elm_object_top_widget_get(_pv->_obj) : nullptr;
  }
  // The popup is destroyed here on failure, so the caller must not use it afterwards.
  if (!popup->create(parent, nullptr)) {
    LYLOG_E("Fail to create the popup");
    popup->destroy();
    return;
  }
  // The slot already names the new popup when the old one is destroyed.
  WViewControllerWeakPtr previous = _pv->_popup;
  _pv->_popup = popup->getWeakPtr();
  if (auto old = previous.lock()) old->destroy();
}

void WViewController::destroyPopup() {
  WViewControllerWeakPtr popup = _pv->_popup;
  // Clearing the slot first means a call made during the popup's teardown finds nothing left to
  // destroy.
  _pv->_popup.reset();
  if (auto alive = popup.lock()) alive->destroy();
}

WViewController* WViewController::fromEvasObj(Evas_Object* obj) {
  return obj ? static_cast<WViewController*>(evas_object_data_get(obj, kViewInstanceKey)) : nullptr;
}

bool WViewController::onCreate(void*) {
  return true;
}
Evas_Object* WViewController::onCreateView(Evas_Object*, void*) {
  return nullptr;
}
void WViewController::onCreated() {}
void WViewController::onDestroy() {}

}  // namespace app_assist

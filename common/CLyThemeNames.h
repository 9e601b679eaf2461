#pragma once
// The theme is an API: every edje file, group, part, signal and style that the
// code names is listed here once, and the code uses these names only. The
// theme tests check that the compiled theme holds each of them and answers
// each signal, so code and theme cannot drift apart unnoticed.

namespace LyTheme {

// Resource-relative edje files and their groups.
namespace File {
constexpr const char* kTheme = "edje/LyTheme.edj";  // theme extension: item, slider, button styles
// Theme overlay: the default styles Pictavo restyles (naviframe page, back button).
constexpr const char* kThemeOverlay = "edje/LyThemeOverlay.edj";
constexpr const char* kDefaultView = "edje/WDefaultView.edj";
constexpr const char* kBase = "edje/LyLayoutBase.edj";
constexpr const char* kTitle = "edje/LyLayoutTitle.edj";
constexpr const char* kBorder = "edje/LyLayoutBorder.edj";
constexpr const char* kEdit = "edje/LyLayoutEdit.edj";
constexpr const char* kHover = "edje/LyLayoutHover.edj";
}  // namespace File

namespace Group {
constexpr const char* kBase = "LyLayoutBase";
constexpr const char* kTitleButton = "LyLayoutTitleButton";
constexpr const char* kBorder = "LyLayoutBorder";
constexpr const char* kEdit = "LyLayoutEdit";
constexpr const char* kHover = "LyLayoutHover";
constexpr const char* kApplication = "application";
constexpr const char* kDefaultView = "default-view";
}  // namespace Group

// The window's conformant: the indicator lies over the application.
namespace Conformant {
constexpr const char* kIndicatorOverlap = "elm,state,indicator,overlap";
}  // namespace Conformant

// Source of the signals the code emits on layouts and items.
constexpr const char* kSourceElm = "elm";
// Source of the signals the theme sends to the code.
constexpr const char* kSourceCollage = "collage";

// The main view's base layout.
namespace Base {
constexpr const char* kLeftBtn = "elm.swallow.left_btn";
constexpr const char* kRightBtn = "elm.swallow.right_btn";
constexpr const char* kCtrlbar = "elm.swallow.ctrlbar";
constexpr const char* kGrid = "elm.swallow.grid";
constexpr const char* kGesture = "elm.swallow.gesture";
constexpr const char* kGengridOptions = "elm.swallow.gengrid_options";
constexpr const char* kBorderOptions = "elm.swallow.border_options";
constexpr const char* kColorPicker = "elm.swallow.color_picker";
constexpr const char* kEditView = "elm.swallow.content.editview";

constexpr const char* kToolbarRestore = "elm,state,toolbar,restore";
constexpr const char* kToolbarBottom = "elm,state,toolbar,bottom";
constexpr const char* kToolbarTitleOutside = "elm,state,toolbar_n_title,moved_outside";
constexpr const char* kToolbarTitleInside = "elm,state,toolbar_n_title,moved_inside";
constexpr const char* kOrient0 = "elm,state,orient,0";
constexpr const char* kOrient90 = "elm,state,orient,90";
constexpr const char* kGengridShow = "elm,state,gengrid_options,show";
constexpr const char* kGengridShowEffect = "elm,state,gengrid_options,show,effect";
constexpr const char* kGengridHide = "elm,state,gengrid_options,hide";
constexpr const char* kGengridHideEffect = "elm,state,gengrid_options,hide,effect";
constexpr const char* kGengridLandscape = "elm,state,gengrid_options,landscape";
constexpr const char* kGengridLandscapeNoScroll = "elm,state,gengrid_options,landscape_noscroll";
constexpr const char* kBorderShow = "elm,state,border_options,show";
constexpr const char* kBorderShowEffect = "elm,state,border_options,show,effect";
constexpr const char* kBorderHide = "elm,state,border_options,hide";
constexpr const char* kBorderHideEffect = "elm,state,border_options,hide,effect";
constexpr const char* kColorPickerShow = "elm,state,color_picker,show";
constexpr const char* kColorPickerHide = "elm,state,color_picker,hide";
// Sent by the theme (source "collage") once the toolbar has moved down.
constexpr const char* kToolbarBottomSet = "elm,action,toolbar_bottom,set";
}  // namespace Base

// The title button layout (back, save, cancel, apply).
namespace Title {
constexpr const char* kPrevBtn = "elm.swallow.prev_btn";
constexpr const char* kRightBtn = "title_right_btn";
constexpr const char* kLeftBtn = "title_left_btn";
}  // namespace Title

// The effect edit view's layout.
namespace Edit {
constexpr const char* kLeftBtn = "elm.swallow.left_btn";
constexpr const char* kRightBtn = "elm.swallow.right_btn";
constexpr const char* kGrid = "elm.swallow.grid";
constexpr const char* kGesture = "elm.swallow.gesture";
constexpr const char* kGengridOptions = "elm.swallow.gengrid_options";
constexpr const char* kSlider = "elm.swallow.slider";

constexpr const char* kGengridShow = "elm,state,gengrid_options,show";
constexpr const char* kGengridHide = "elm,state,gengrid_options,hide";
constexpr const char* kSliderShow = "elm,state,slider,show";
constexpr const char* kSliderHide = "elm,state,slider,hide";
constexpr const char* kTitleShow = "elm,state,title,show";
constexpr const char* kTitleHide = "elm,state,title,hide";
constexpr const char* kOrient0 = "elm,state,orient,0";
constexpr const char* kOrient90 = "elm,state,orient,90";
}  // namespace Edit

// The layout around the collage (and around the photo of the edit view).
namespace Hover {
constexpr const char* kContent = "elm.swallow.content";
constexpr const char* kHover = "elm.swallow.hover";
}  // namespace Hover

// The border options panel.
namespace Border {
constexpr const char* kSlider1 = "elm.swallow.slider.1";
constexpr const char* kSubtitle1 = "elm.text.subtitle.1";
constexpr const char* kSlider2 = "elm.swallow.slider.2";
constexpr const char* kSubtitle2 = "elm.text.subtitle.2";
constexpr const char* kBgText = "elm.text.bg";
constexpr const char* kColorIcon = "elm.swallow.color_picker_icon";
// Sent by the theme (source "collage") when the colour button is pressed.
constexpr const char* kColorClick = "elm,action,click";
}  // namespace Border

// Gengrid items of every Pictavo item style.
namespace Item {
constexpr const char* kText = "elm.text";
constexpr const char* kIcon = "elm.swallow.icon";
constexpr const char* kVgShape = "elm.swallow.vg_shape";

constexpr const char* kPressed = "pressed,toolbar,item";
constexpr const char* kReleased = "released,toolbar,item";
constexpr const char* kSelect = "select";
constexpr const char* kSelectNoSound = "select_no_sound";
constexpr const char* kUnselect = "unselect";
constexpr const char* kDisabled = "elm,state,disabled";
constexpr const char* kTextHide = "elm,state,text,hide";
constexpr const char* kTextDefault = "elm,state,text,default";
constexpr const char* kTextHideNow = "elm,state,text,hide,without_effect";
constexpr const char* kTextShowNow = "elm,state,text,show,without_effect";
}  // namespace Item

// Item, widget and button styles of the theme extension.
namespace Style {
constexpr const char* kToolbar = "pictavo/toolbar";
constexpr const char* kToolbarLand = "pictavo/toolbar_land";
constexpr const char* kLayout = "pictavo/layout";
constexpr const char* kLayout3ea = "pictavo/layout_3ea";
constexpr const char* kLayout3eaLand = "pictavo/layout_3ea_land";
constexpr const char* kEffect = "pictavo/effect";
constexpr const char* kSlider = "pictavo";
constexpr const char* kSliderExtend = "pictavo/extend";
constexpr const char* kBackButton = "naviframe/back_btn/default";
constexpr const char* kTitleRightButton = "naviframe/title_right";
constexpr const char* kTitleLeftButton = "naviframe/title_left";
constexpr const char* kMoreButton = "naviframe/more/default";
constexpr const char* kFloatingButton = "floatingbutton/pictavo";
constexpr const char* kColorPlane = "colorplane";
// Popups, their buttons, and the popup's action (its last button) in the accent.
constexpr const char* kPopup = "pictavo";
constexpr const char* kPopupButton = "popup/pictavo";
constexpr const char* kPopupActionButton = "popup/pictavo_action";
}  // namespace Style

// The naviframe page of the overlay: the view framework puts the more button
// into its "toolbar_more_btn" part (WContentViewController::createMoreButton).
namespace Page {
constexpr const char* kGroup = "elm/naviframe/item/basic/default";
constexpr const char* kMoreBtn = "toolbar_more_btn";
}  // namespace Page

// Rows of the menus: the row the keys are on shows as selected.
namespace MenuRow {
constexpr const char* kSelected = "elm,state,selected";
constexpr const char* kUnselected = "elm,state,unselected";
}  // namespace MenuRow

// Palette items of the colour selector.
namespace Palette {
constexpr const char* kSelected = "elm,state,selected";
constexpr const char* kCustomShow = "elm,state,custom,show";
}  // namespace Palette

// Theme colour classes that the title buttons replace.
namespace ColorClass {
constexpr const char* kTitleText = "B043";
constexpr const char* kTitleTextDim = "B043A";
constexpr const char* kAccent = "AO013";
constexpr const char* kAccentDim = "AO013A";
}  // namespace ColorClass

}  // namespace LyTheme

#pragma once
// What the collage screen shows and where, for scripts that drive the
// running program with real input (the acceptance run): with
// PICTAVO_UI_DUMP=FILE the program rewrites FILE whenever the screen
// changes (checked ten times a second, replaced atomically), one line per
// thing, window coordinates:
//
//   window W H
//   state decoding D photos N layout COUNT:INDEX ratio R tab T selected I mode M changed C
//   border margin M roundness R background R G B A
//   collage X Y W H               touch X Y W H      (the collage, the control taking its touches)
//   cell I X Y W H                crop I L T R B     scale I S     photo I PATH
//   handler I CX CY               (visible handler dots of the selected cell)
//   toolbar I CX CY               (items of the bottom toolbar)
//   option I CX CY SELECTED       (items of the open layout or ratio panel)
//   slider I KX KY BX BY BW BH VALUE   (border panel: 0 roundness, 1 margin; knob, track)
//   colorbutton CX CY             palette I CX CY R G B A
//   save CX CY ENABLED            saved PATH
//   editor effect I CX CY         editor apply CX CY     editor selected E
//
// It only reads the screen; nothing is dumped without the variable.

#include <Ecore.h>

#include <string>

#include "app-entry/CLyApp.h"

class CLyUiDumpApp : public CLyApp {
 public:
  // The file named by PICTAVO_UI_DUMP, or null when it is not set.
  static const char* dumpPath();

 protected:
  bool onCreate() override;
  void onTerminate() override;

 private:
  static Eina_Bool __onTick(void* data);
  void _write();

  Ecore_Timer* _tick = nullptr;
  std::string _last;
};

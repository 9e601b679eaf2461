#pragma once
// The application: prepares the process-wide resources, creates the window
// with its naviframe, turns the platform's language, low-memory and pause
// events into events on the bus, and answers launch requests.

#include "app-assist/WApp.h"
#include "app-assist/WAppEventHandler.h"
#include "app-assist/WViewController.h"

class CLyMainView;

class CLyApp : public app_assist::WApp {
 public:
  CLyApp();
  ~CLyApp() override;

  // The application id of the gallery, the caller that hands images over.
  static const char* getGalleryAppId();
  // The collage screen once a launch request was accepted (null before and
  // once it is gone).
  CLyMainView* getMainView() const { return _getMainView(); }

 protected:
  bool onCreate() override;
  void onTerminate() override;
  void onPause() override;
  void onResume() override;
  void onAppControl(app_control_h request, bool firstLaunch) override;

 private:
  void _installSigtermHandler();
  void _removeStaleSaves();
  void _onLanguageChanged();
  void _onLowMemory();
  // Creates (create = true) or feeds the collage screen with a request;
  // a request it cannot use is answered -1 and ends the program.
  void _addMainView(app_control_h request, bool create);
  CLyMainView* _getMainView() const;
  void _launchImagePicker();
  static void __onPickerReply(app_control_h request, app_control_h reply, app_control_result_e result,
                              void* data);
  static void __onSigterm(int signal);

  // Set while the program, started without photos, waits for the picker.
  bool _launchedFromHome = false;
  CLyMainView* _mainView = nullptr;
  app_assist::WViewControllerWeakPtr _mainViewWeak;
  app_assist::WAppEventHandler _languageHandler;
  app_assist::WAppEventHandler _lowMemoryHandler;
};

#pragma once

typedef struct _GtkSettings GtkSettings;
typedef struct _GtkWidget GtkWidget;

namespace sentrel::desktop {

// WebKit blinks a focused text field's caret for as long as the field has focus, and
// every blink repaints the view: twice a second, all day, for a composer left focused.
// GTK's own text fields stop blinking after the desktop's gtk-cursor-blink-timeout
// without input; this gives the web views the same rest. After that quiet time it stops
// the blinking for the process, the caret shown, and hands the desktop's blink time back
// at the next key press, click or focus change in a watched view.
// A desktop that does not blink is left alone. UI thread only.
class CaretBlinkTimeout {
 public:
  explicit CaretBlinkTimeout(GtkSettings* settings);
  ~CaretBlinkTimeout();
  CaretBlinkTimeout(const CaretBlinkTimeout&) = delete;
  CaretBlinkTimeout& operator=(const CaretBlinkTimeout&) = delete;

  // Restarts the quiet time on input in `widget`; the widget must not outlive this.
  void watch(GtkWidget* widget);

 private:
  void restart();
  void resume_desktop_setting();
  static int on_input(GtkWidget* widget, void* event, void* self);
  static int on_quiet(void* self);
  static int on_rested(void* self);

  GtkSettings* settings_;
  GtkWidget* last_input_ = nullptr;  // weak: the view that had input last
  unsigned timer_ = 0;
  bool resting_ = false;  // the blink time is the resting one set here
};

}  // namespace sentrel::desktop

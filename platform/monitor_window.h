// The hidden clipboard monitor window: format labels, a text box, a picture
// box and a list box, placed in twips (1/1440 inch). Called on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct TwipRect {
  int left = 0, top = 0, width = 0, height = 0;
};

class MonitorWindow {
 public:
  virtual ~MonitorWindow() = default;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void setGeometry(const TwipRect& rect) = 0;
  // The window's inner (client) size in twips.
  virtual int innerWidth() = 0;
  virtual int innerHeight() = 0;

  // Format labels, indexes 0..7.
  virtual void addLabel(int index, const std::string& caption, const TwipRect& rect) = 0;
  virtual void setLabelColor(int index, std::uint32_t rgb) = 0;
  virtual std::uint32_t labelColor(int index) = 0;

  virtual void setTextBoxGeometry(const TwipRect& rect) = 0;
  virtual TwipRect textBoxGeometry() = 0;
  virtual void setText(const std::string& text) = 0;
  virtual std::string text() = 0;
  virtual void setTextVisible(bool visible) = 0;
  virtual bool textVisible() = 0;

  virtual void setPictureGeometry(const TwipRect& rect) = 0;
  // Shows the clipboard's bitmap; false when it holds none.
  virtual bool showClipboardBitmap() = 0;
  virtual void setPictureVisible(bool visible) = 0;
  virtual bool pictureVisible() = 0;

  virtual void setListGeometry(const TwipRect& rect) = 0;
  virtual TwipRect listGeometry() = 0;
  virtual void clearList() = 0;
  virtual void addListItem(const std::string& item) = 0;
  virtual std::vector<std::string> listItems() = 0;
  virtual void setListVisible(bool visible) = 0;
  virtual bool listVisible() = 0;

  // Calls onResize after every change of the window's size.
  virtual void onResize(std::function<void()> onResize) = 0;
};

class MonitorWindows {
 public:
  virtual ~MonitorWindows() = default;
  // Creates the window, hidden.
  virtual std::unique_ptr<MonitorWindow> create() = 0;
};

}  // namespace platform

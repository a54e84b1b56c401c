#include "platform/small_window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>

#include "platform/files.h"

namespace selvary::desktop {
namespace {

// The picture's width in the window, in GTK's logical pixels; the quote
// wraps at the same width.
constexpr int kPictureWidth = 560;
// The calendar page's proportions (A5 landscape): the picture's place is
// kept from the start, so the window does not grow when the picture comes.
constexpr int kPageWidthMm = 210;
constexpr int kPageHeightMm = 148;
constexpr int kBorder = 12;
constexpr int kSpacing = 8;
constexpr guint kRefreshSeconds = 1;
constexpr double kQuoteScale = 1.25;
constexpr double kHeadingScale = 1.15;
constexpr const char* kOpenPictureTip = "Opens the whole wallpaper in your image viewer";
constexpr const char* kPastPictureTip = "The calendar page of this day";
// Far above any wallpaper's JPEG; a file larger than this is not one.
constexpr std::size_t kPictureLimit = 64 * 1024 * 1024;

// An empty name or tooltip leaves the widget's earlier one in place, so this cannot be used to
// clear them.
void describe(GtkWidget* widget, const std::string& name, const std::string& tooltip) {
  AtkObject* a = gtk_widget_get_accessible(widget);
  if (!name.empty()) atk_object_set_name(a, name.c_str());
  if (!tooltip.empty()) {
    gtk_widget_set_tooltip_text(widget, tooltip.c_str());
    atk_object_set_description(a, tooltip.c_str());
  }
}

// A left-aligned, wrapping label of the picture's width. A scale of 1 adds no text attributes.
GtkWidget* textLabel(double scale, bool selectable) {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1);  // wrap at the requested width
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_selectable(GTK_LABEL(label), selectable);
  gtk_widget_set_size_request(label, kPictureWidth, -1);
  if (scale != 1) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute and the label keeps its own reference to the list, so only
    // the list is released here.
    pango_attr_list_insert(attrs, pango_attr_scale_new(scale));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
  }
  return label;
}

// A picture decoded from bytes of `type` (nullptr: whatever they are);
// nullptr when they give none.
GdkPixbuf* decodeBytes(const std::string& bytes, const char* type) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : gdk_pixbuf_loader_new();
  if (!loader) return nullptr;
  GdkPixbuf* out = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    out = gdk_pixbuf_loader_get_pixbuf(loader);
    if (out) g_object_ref(out);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return out;
}

GdkPixbuf* decodeJpeg(const std::string& jpeg) { return decodeBytes(jpeg, nullptr); }

// The picture of the content. A file is read here, on the UI thread, only as
// a regular file and never through a link: a FIFO or a device at its name
// would keep the read waiting (GdkPixbuf's own file loader would wait for a
// FIFO's writer) and the whole program with it.
GdkPixbuf* decode(const WindowContent& c) {
  if (c.pictureFile.empty()) return decodeJpeg(c.pictureJpeg);
  std::optional<std::string> bytes = readSmallFile(c.pictureFile, kPictureLimit);
  return bytes ? decodeJpeg(*bytes) : nullptr;
}

// The listen code's PNG bytes decoded; nullptr when they give no picture.
GdkPixbuf* decodePng(const std::string& png) { return decodeBytes(png, "png"); }

}  // namespace

struct SmallWindow::Impl {
  std::string title;
  std::string iconName;
  // Clicked handlers keep pointers to the entries in here, so the commands must not be added to,
  // removed or replaced while the window is open.
  WindowButtons buttons;
  std::function<void()> refresh;

  GtkWidget* window = nullptr;
  GtkWidget* heading = nullptr;
  GtkWidget* previous = nullptr;
  GtkWidget* today = nullptr;
  GtkWidget* next = nullptr;
  GtkWidget* pictureButton = nullptr;
  GtkWidget* picture = nullptr;
  GtkWidget* quote = nullptr;
  GtkWidget* attribution = nullptr;
  GtkWidget* hear = nullptr;
  GtkWidget* scan = nullptr;
  GtkWidget* copy = nullptr;
  // In the picture's place while the listen code shows.
  GtkWidget* codeBox = nullptr;
  GtkWidget* code = nullptr;
  GtkWidget* codeCaption = nullptr;
  gulong scanToggled = 0;
  guint timer = 0;
  // The content last shown: what the handlers act on and what the next content is compared with.
  WindowContent shown;
  // Tells a window that has had no content yet from one showing no picture; both have an empty
  // file and empty bytes.
  bool pictureSet = false;

  // Runs for a close by the user and for the destructor alike. Without removing the timer, it
  // would go on calling refresh with no window, and later with a dead object.
  static void onDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->window = nullptr;
    self->shown = {};
    self->pictureSet = false;
    if (self->timer) g_source_remove(self->timer);
    self->timer = 0;
  }

  static gboolean onTimer(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->refresh) self->refresh();
    return G_SOURCE_CONTINUE;
  }

  // Escape closes the window, as it closes a dialog, or first goes back from
  // the listen code to the page; Left and Right page through days wherever
  // the focus is.
  static gboolean onKey(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (event->state & gtk_accelerator_get_default_mod_mask()) return FALSE;
    switch (event->keyval) {
      case GDK_KEY_Escape:
        if (self->shown.showsCode) {
          self->buttons.scan.onClick();
        } else {
          gtk_window_close(GTK_WINDOW(widget));
        }
        return TRUE;
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        if (self->shown.canGoBack) self->buttons.previous.onClick();
        return TRUE;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        if (self->shown.canGoForward) self->buttons.next.onClick();
        return TRUE;
      default:
        return FALSE;
    }
  }

  static void onButton(GtkButton*, gpointer data) {
    auto* button = static_cast<WindowButton*>(data);
    if (button->onClick) button->onClick();
  }

  static void onCopy(GtkButton*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GtkClipboard* clipboard = gtk_widget_get_clipboard(self->window, GDK_SELECTION_CLIPBOARD);
    // The clipboard takes its own copy before the callback runs, so a callback that shows new
    // content does not alter what was copied.
    gtk_clipboard_set_text(clipboard, self->shown.copyText.c_str(), -1);
    if (self->buttons.copy.onClick) self->buttons.copy.onClick();
  }

  // The whole wallpaper, in whatever the user views pictures with.
  static void onPicture(GtkButton*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // A picture that came as bytes has no file to open. A path that gives no URI, such as a
    // relative one, also ends without opening anything.
    if (self->shown.pictureFile.empty()) return;
    gchar* uri = g_filename_to_uri(self->shown.pictureFile.c_str(), nullptr, nullptr);
    if (uri) gtk_show_uri_on_window(GTK_WINDOW(self->window), uri, GDK_CURRENT_TIME, nullptr);
    g_free(uri);
  }

  // Stores the address of b as the handler's data, so b has to be an entry of the buttons member,
  // not a temporary.
  GtkWidget* button(WindowButton& b) {
    GtkWidget* w = gtk_button_new_with_label(b.label.c_str());
    describe(w, b.label, b.tooltip);
    g_signal_connect(w, "clicked", G_CALLBACK(onButton), &b);
    return w;
  }

  void make() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(window), iconName.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(window), kBorder);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), this);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_container_add(GTK_CONTAINER(window), box);

    // Top to bottom in reading order, which is also the order Tab takes.
    heading = textLabel(kHeadingScale, false);
    gtk_label_set_xalign(GTK_LABEL(heading), 0.5);
    atk_object_set_role(gtk_widget_get_accessible(heading), ATK_ROLE_HEADING);
    gtk_box_pack_start(GTK_BOX(box), heading, FALSE, FALSE, 0);

    GtkWidget* days = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing / 2);
    gtk_box_set_homogeneous(GTK_BOX(days), TRUE);
    previous = button(buttons.previous);
    today = button(buttons.today);
    next = button(buttons.next);
    for (GtkWidget* b : {previous, today, next}) gtk_box_pack_start(GTK_BOX(days), b, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), days, FALSE, FALSE, 0);

    pictureButton = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(pictureButton), GTK_RELIEF_NONE);
    picture = gtk_image_new();
    gtk_widget_set_size_request(picture, kPictureWidth, pictureHeight());
    gtk_container_add(GTK_CONTAINER(pictureButton), picture);
    g_signal_connect(pictureButton, "clicked", G_CALLBACK(onPicture), this);
    gtk_box_pack_start(GTK_BOX(box), pictureButton, FALSE, FALSE, 0);

    // The listen code, in the picture's place while it shows.
    codeBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_widget_set_size_request(codeBox, kPictureWidth, pictureHeight());
    code = gtk_image_new();
    gtk_widget_set_valign(code, GTK_ALIGN_END);
    gtk_widget_set_vexpand(code, TRUE);
    atk_object_set_role(gtk_widget_get_accessible(code), ATK_ROLE_IMAGE);
    codeCaption = gtk_label_new("");
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(codeCaption), bold);
    pango_attr_list_unref(bold);
    gtk_widget_set_valign(codeCaption, GTK_ALIGN_START);
    gtk_widget_set_vexpand(codeCaption, TRUE);
    gtk_box_pack_start(GTK_BOX(codeBox), code, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(codeBox), codeCaption, TRUE, TRUE, 0);
    // Shown only in the picture's place, never by the window's show_all
    // (which then leaves its children alone too).
    gtk_widget_show(code);
    gtk_widget_show(codeCaption);
    gtk_widget_set_no_show_all(codeBox, TRUE);
    gtk_box_pack_start(GTK_BOX(box), codeBox, FALSE, FALSE, 0);

    // Selectable so the quote can be copied in part; they then also take
    // the focus, which screen readers announce.
    quote = textLabel(kQuoteScale, true);
    attribution = textLabel(1, true);
    gtk_style_context_add_class(gtk_widget_get_style_context(attribution), GTK_STYLE_CLASS_DIM_LABEL);
    gtk_box_pack_start(GTK_BOX(box), quote, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), attribution, FALSE, FALSE, 0);

    hear = button(buttons.hear);
    scan = gtk_toggle_button_new_with_label(buttons.scan.label.c_str());
    describe(scan, buttons.scan.label, buttons.scan.tooltip);
    scanToggled = g_signal_connect(scan, "toggled", G_CALLBACK(onButton), &buttons.scan);
    copy = gtk_button_new_with_label(buttons.copy.label.c_str());
    describe(copy, buttons.copy.label, buttons.copy.tooltip);
    g_signal_connect(copy, "clicked", G_CALLBACK(onCopy), this);
    std::vector<GtkWidget*> all = {hear, scan, copy};
    for (WindowButton& b : buttons.commands) all.push_back(button(b));
    // Two buttons a row, all as wide. Rows of boxes rather than a GtkGrid,
    // whose children reach screen readers in the reverse order.
    GtkSizeGroup* sameWidth = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
    GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing / 2);
    GtkWidget* row = nullptr;
    for (size_t i = 0; i < all.size(); ++i) {
      if (i % 2 == 0) {
        row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing / 2);
        gtk_box_pack_start(GTK_BOX(rows), row, FALSE, FALSE, 0);
      }
      gtk_size_group_add_widget(sameWidth, all[i]);
      bool paired = i % 2 == 1 || i + 1 < all.size();
      gtk_box_pack_start(GTK_BOX(row), all[i], paired, paired, 0);
    }
    g_object_unref(sameWidth);  // the widgets keep it
    gtk_box_pack_start(GTK_BOX(box), rows, FALSE, FALSE, 0);

    timer = g_timeout_add_seconds(kRefreshSeconds, onTimer, this);
  }

  static int pictureHeight() { return (kPictureWidth * kPageHeightMm + kPageWidthMm / 2) / kPageWidthMm; }

  // The code at one picture pixel a device pixel: the window's scale is the
  // surface's, so GTK draws it unscaled.
  void setCode(const std::string& png) {
    GdkPixbuf* pixbuf = decodePng(png);
    cairo_surface_t* surface = nullptr;
    if (pixbuf) {
      surface = gdk_cairo_surface_create_from_pixbuf(pixbuf, gtk_widget_get_scale_factor(window),
                                                     gtk_widget_get_window(window));
      g_object_unref(pixbuf);
    }
    gtk_image_set_from_surface(GTK_IMAGE(code), surface);
    if (surface) cairo_surface_destroy(surface);
  }

  // The picture's place as the page's button takes it, so the window keeps
  // its size when the code takes that place; before it is shown, the
  // picture's own size.
  GdkRectangle place() const {
    int w = gtk_widget_get_allocated_width(pictureButton);
    int h = gtk_widget_get_allocated_height(pictureButton);
    if (w < kPictureWidth || h < pictureHeight()) return {0, 0, kPictureWidth, pictureHeight()};
    return {0, 0, w, h};
  }

  // The listen code or the page in the picture's place.
  void showCode(const WindowContent& c) {
    if (c.codePng != shown.codePng) setCode(c.codePng);
    if (c.codeName != shown.codeName) atk_object_set_name(gtk_widget_get_accessible(code), c.codeName.c_str());
    if (c.codeCaption != gtk_label_get_text(GTK_LABEL(codeCaption))) {
      gtk_label_set_text(GTK_LABEL(codeCaption), c.codeCaption.c_str());
    }
    if (c.showsCode != gtk_widget_get_visible(codeBox)) {
      if (c.showsCode) {
        GdkRectangle r = place();
        gtk_widget_set_size_request(codeBox, r.width, r.height);
      }
      gtk_widget_set_visible(pictureButton, !c.showsCode);
      gtk_widget_set_visible(codeBox, c.showsCode);
    }
    // Set without a click of its own: the button follows what shows.
    g_signal_handler_block(scan, scanToggled);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(scan), c.showsCode);
    g_signal_handler_unblock(scan, scanToggled);
    gtk_widget_set_sensitive(scan, c.canScan);
  }

  // Crops the decoded picture, scales it to device pixels and hands it to the image widget. When
  // nothing could be decoded, the null surface empties the widget.
  void setPicture(const WindowContent& c) {
    GdkPixbuf* whole = decode(c);
    cairo_surface_t* surface = nullptr;
    if (whole) {
      int w = gdk_pixbuf_get_width(whole);
      int h = gdk_pixbuf_get_height(whole);
      PictureCrop crop = buttons.cropOf ? buttons.cropOf(w, h) : PictureCrop{0, 0, w, h};
      // Shares the pixels of the whole picture rather than copying them; the crop must lie within
      // its bounds.
      GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(whole, crop.x, crop.y, crop.w, crop.h);
      int scale = gtk_widget_get_scale_factor(window);
      // At scale 2 a crop of 2100 x 1480 becomes 1120 x 789 device pixels, and the surface, told
      // the scale, still takes 560 logical pixels. The lower limits of 1 prevent a division by
      // zero and an empty height.
      int width = kPictureWidth * scale;
      int height = std::max(1, crop.h * width / std::max(1, crop.w));
      GdkPixbuf* small = gdk_pixbuf_scale_simple(part, width, height, GDK_INTERP_HYPER);
      surface = gdk_cairo_surface_create_from_pixbuf(small, scale, gtk_widget_get_window(window));
      g_object_unref(small);
      g_object_unref(part);
      g_object_unref(whole);
    }
    gtk_image_set_from_surface(GTK_IMAGE(picture), surface);
    if (surface) cairo_surface_destroy(surface);
  }

  // A button that loses its use while it has the focus hands the focus on,
  // so the keyboard is never left nowhere.
  void keepFocus() {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus && gtk_widget_is_sensitive(focus)) return;
    focusFirst();
  }

  void focusFirst() {
    for (GtkWidget* w : {previous, next, today, hear, scan, copy}) {
      if (gtk_widget_is_sensitive(w)) {
        gtk_widget_grab_focus(w);
        return;
      }
    }
  }
};

SmallWindow::SmallWindow(std::string title, std::string iconName, WindowButtons buttons,
                         std::function<void()> refresh)
    : impl_(std::make_unique<Impl>()) {
  impl_->title = std::move(title);
  impl_->iconName = std::move(iconName);
  impl_->buttons = std::move(buttons);
  impl_->refresh = std::move(refresh);
}

SmallWindow::~SmallWindow() {
  // Destroying the window runs onDestroy at once, while the Impl it writes to still exists.
  if (impl_->window) gtk_widget_destroy(impl_->window);
}

void SmallWindow::present(const std::string& startupId) {
  bool fresh = !impl_->window;
  if (fresh) impl_->make();
  // Before the window is shown, so that it is mapped with the launcher's time.
  if (!startupId.empty()) gtk_window_set_startup_id(GTK_WINDOW(impl_->window), startupId.c_str());
  if (fresh) {
    gtk_widget_show_all(impl_->window);
    // Not a caret at the start of the quote, where GTK would put it.
    impl_->focusFirst();
  }
  gtk_window_present(GTK_WINDOW(impl_->window));
}

bool SmallWindow::open() const { return impl_->window != nullptr; }

// Matches the width setPicture scales to: 1120 at scale 2. While closed the scale is unknown and 1
// is assumed, giving 560.
int SmallWindow::pictureWidth() const {
  return kPictureWidth * (impl_->window ? gtk_widget_get_scale_factor(impl_->window) : 1);
}

CodeSpace SmallWindow::codeSpace() const {
  const Impl& w = *impl_;
  CodeSpace space;
  if (!w.window) return space;
  int scale = gtk_widget_get_scale_factor(w.window);
  int caption = 0;
  gtk_widget_get_preferred_height(w.codeCaption, nullptr, &caption);
  GdkRectangle r = w.place();
  if (gtk_widget_get_visible(w.codeBox)) gtk_widget_get_size_request(w.codeBox, &r.width, &r.height);
  space.room = std::min(r.width, r.height - caption - kSpacing) * scale;
  GdkDisplay* display = gtk_widget_get_display(w.window);
  GdkWindow* gdkWindow = gtk_widget_get_window(w.window);
  GdkMonitor* monitor = gdkWindow ? gdk_display_get_monitor_at_window(display, gdkWindow) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    int monitorScale = gdk_monitor_get_scale_factor(monitor);
    space.monitor.width = r.width * monitorScale;
    space.monitor.height = r.height * monitorScale;
    space.monitor.scale = monitorScale;
    space.monitor.widthMm = gdk_monitor_get_width_mm(monitor);
    space.monitor.heightMm = gdk_monitor_get_height_mm(monitor);
  }
  return space;
}

void SmallWindow::show(const WindowContent& content) {
  Impl& w = *impl_;
  if (!w.window) return;
  bool newPicture = !w.pictureSet || content.pictureFile != w.shown.pictureFile ||
                    content.pictureJpeg != w.shown.pictureJpeg;
  if (newPicture) {
    w.setPicture(content);
    w.pictureSet = true;
  }
  // Only set when changed: setting a selectable label's text drops the
  // user's selection.
  auto setText = [](GtkWidget* label, const std::string& text) {
    if (text != gtk_label_get_text(GTK_LABEL(label))) gtk_label_set_text(GTK_LABEL(label), text.c_str());
  };
  setText(w.heading, content.heading);
  setText(w.quote, content.quote);
  setText(w.attribution, content.attribution);

  // Only when changed: a screen reader announces each change of a name.
  if (content.pictureName != w.shown.pictureName || content.pictureFile.empty() != w.shown.pictureFile.empty()) {
    describe(w.pictureButton, content.pictureName, content.pictureFile.empty() ? kPastPictureTip : kOpenPictureTip);
  }
  gtk_widget_set_sensitive(w.pictureButton, !content.pictureFile.empty());
  gtk_widget_set_sensitive(w.previous, content.canGoBack);
  gtk_widget_set_sensitive(w.next, content.canGoForward);
  gtk_widget_set_sensitive(w.today, !content.isToday);
  gtk_widget_set_sensitive(w.hear, content.canHear);
  gtk_widget_set_sensitive(w.copy, !content.copyText.empty());
  w.showCode(content);
  w.shown = content;
  w.keepFocus();
}

}  // namespace selvary::desktop

#include "small_window.h"

#include <gtk/gtk.h>

namespace selvary::desktop {
namespace {

constexpr int kPictureWidth = 480;
constexpr int kBorder = 18;
constexpr int kSpacing = 12;
constexpr guint kRefreshSeconds = 1;
constexpr double kQuoteScale = 1.25;

}  // namespace

struct SmallWindow::Impl {
  std::string title;
  std::string iconName;
  std::vector<WindowButton> buttons;
  std::function<void()> refresh;

  GtkWidget* window = nullptr;
  GtkWidget* picture = nullptr;
  GtkWidget* quote = nullptr;
  GtkWidget* attribution = nullptr;
  guint timer = 0;
  std::string picturePath;

  static void onDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->window = self->picture = self->quote = self->attribution = nullptr;
    self->picturePath.clear();
    if (self->timer) g_source_remove(self->timer);
    self->timer = 0;
  }

  static gboolean onTimer(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->refresh) self->refresh();
    return G_SOURCE_CONTINUE;
  }

  // Escape closes the window, as it closes a dialog.
  static gboolean onKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    gtk_window_close(GTK_WINDOW(widget));
    return TRUE;
  }

  static void onButton(GtkButton*, gpointer data) {
    auto* button = static_cast<WindowButton*>(data);
    if (button->onClick) button->onClick();
  }

  void make() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(window), iconName.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(window), kBorder);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), nullptr);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_container_add(GTK_CONTAINER(window), box);

    picture = gtk_image_new();
    gtk_widget_set_size_request(picture, kPictureWidth, -1);
    atk_object_set_name(gtk_widget_get_accessible(picture), "Today\u2019s wallpaper");
    gtk_box_pack_start(GTK_BOX(box), picture, FALSE, FALSE, 0);

    quote = gtk_label_new("");
    attribution = gtk_label_new("");
    for (GtkWidget* label : {quote, attribution}) {
      gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
      gtk_label_set_max_width_chars(GTK_LABEL(label), 1);  // wrap at the picture's width
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      // Selectable so the quote can be copied; it then also takes the focus,
      // which screen readers announce.
      gtk_label_set_selectable(GTK_LABEL(label), TRUE);
      gtk_widget_set_size_request(label, kPictureWidth, -1);
      gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(attribution), GTK_STYLE_CLASS_DIM_LABEL);
    PangoAttrList* larger = pango_attr_list_new();
    pango_attr_list_insert(larger, pango_attr_scale_new(kQuoteScale));
    gtk_label_set_attributes(GTK_LABEL(quote), larger);
    pango_attr_list_unref(larger);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), kSpacing / 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid), kSpacing / 2);
    gtk_grid_set_column_homogeneous(GTK_GRID(grid), TRUE);
    for (size_t i = 0; i < buttons.size(); ++i) {
      GtkWidget* b = gtk_button_new_with_label(buttons[i].label.c_str());
      if (!buttons[i].tooltip.empty()) gtk_widget_set_tooltip_text(b, buttons[i].tooltip.c_str());
      g_signal_connect(b, "clicked", G_CALLBACK(onButton), &buttons[i]);
      gtk_grid_attach(GTK_GRID(grid), b, static_cast<int>(i % 2), static_cast<int>(i / 2), 1, 1);
    }
    gtk_box_pack_start(GTK_BOX(box), grid, FALSE, FALSE, 0);

    timer = g_timeout_add_seconds(kRefreshSeconds, onTimer, this);
  }
};

SmallWindow::SmallWindow(std::string title, std::string iconName, std::vector<WindowButton> buttons,
                         std::function<void()> refresh)
    : impl_(std::make_unique<Impl>()) {
  impl_->title = std::move(title);
  impl_->iconName = std::move(iconName);
  impl_->buttons = std::move(buttons);
  impl_->refresh = std::move(refresh);
}

SmallWindow::~SmallWindow() {
  if (impl_->window) gtk_widget_destroy(impl_->window);
}

void SmallWindow::present(const std::string& startupId) {
  bool fresh = !impl_->window;
  if (fresh) impl_->make();
  // Before the window is shown, so that it is mapped with the launcher's time.
  if (!startupId.empty()) gtk_window_set_startup_id(GTK_WINDOW(impl_->window), startupId.c_str());
  if (fresh) gtk_widget_show_all(impl_->window);
  gtk_window_present(GTK_WINDOW(impl_->window));
}

bool SmallWindow::open() const { return impl_->window != nullptr; }

void SmallWindow::show(const WindowContent& content) {
  Impl& w = *impl_;
  if (!w.window) return;
  if (content.picture != w.picturePath) {
    w.picturePath = content.picture;
    GdkPixbuf* pixbuf = content.picture.empty()
                            ? nullptr
                            : gdk_pixbuf_new_from_file_at_scale(content.picture.c_str(), kPictureWidth, -1, TRUE,
                                                                nullptr);
    gtk_image_set_from_pixbuf(GTK_IMAGE(w.picture), pixbuf);
    if (pixbuf) g_object_unref(pixbuf);
  }
  // Only set when changed: setting a selectable label's text drops the
  // user's selection.
  if (content.quote != gtk_label_get_text(GTK_LABEL(w.quote))) {
    gtk_label_set_text(GTK_LABEL(w.quote), content.quote.c_str());
  }
  if (content.attribution != gtk_label_get_text(GTK_LABEL(w.attribution))) {
    gtk_label_set_text(GTK_LABEL(w.attribution), content.attribution.c_str());
  }
}

}  // namespace selvary::desktop

#include "platform/window.h"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>

#include "platform/files.h"
#include "platform/linux/bus.h"
#include "platform/linux/shell/command_channel.h"
#include "platform/linux/shell/dialog.h"
#include "platform/linux/shell/instance.h"
#include "platform/linux/shell/page_files.h"
#include "platform/linux/shell/retired_view.h"
#include "platform/linux/shell/scheme.h"
#include "platform/linux/shell/selection.h"
#include "platform/linux/shell/theme.h"
#include "platform/linux/shell/title_bar.h"
#include "platform/linux/shell/tray.h"
#include "platform/linux/shell/web_view.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

constexpr const char* kIconFile = "icon.svg";
constexpr int kIconPixels = 128;

/// Whether there is a user at the screen who cannot see standard error.
bool started_from_desktop() {
  return environment_variable("XDG_CURRENT_DESKTOP") && isatty(STDERR_FILENO) == 0;
}

class WebWindow final : public Window {
 public:
  WebWindow(WindowConfig config, Instance instance)
      : config_(std::move(config)),
        instance_(std::move(instance)),
        context_(create_web_context(config_.storage_folder)) {
    serve_page(context_.get(), config_.files, config_.content_security_policy);
    // The page's process starts while the program does; its first request waits for `run`.
    open_page();
    arrange_window();
    for (const int number : {SIGINT, SIGTERM}) g_unix_signal_add(number, on_termination, this);
  }

  ~WebWindow() override { shut_down(); }

  Clipboard& clipboard() override { return clipboard_; }

  int run(WindowHandlers handlers) override {
    handlers_ = std::move(handlers);
    instance_.on_second_start([this] { bring_forward(); });
    gtk_widget_show_all(widget());
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    run_gtk_loop();
    shut_down();
    return exit_status_;
  }

  void show_failure(const std::string& text) override {
    if (!started_from_desktop()) return;
    instance_.leave_bus();  // It will not run: a later start waits for it to end, not to start.
    commands_.stop();       // The hidden page loads meanwhile, and nothing is there to answer it.
    handlers_.terminate = [this] { exit(EXIT_FAILURE); };
    open_error_dialog(config_.title + " could not start", text, close_gtk_loop);
    run_gtk_loop();
  }

  void emit(std::string_view event, std::string_view payload) override {
    post_to_gtk([this, event = std::string(event), payload = SecretText(payload)] {
      if (view_) dispatch_event(view_, event, payload);
    });
  }

  void bring_forward() override {
    post_to_gtk([this] {
      if (!view_) return;  // The program is quitting, with nothing left to show.
      gtk_window_deiconify(window_.get());
      gtk_window_present(window_.get());
    });
  }

  void forget_page() override {
    post_to_gtk([this] {
      if (view_) replace_view();
    });
  }

  void end_page() override {
    post_to_gtk([this] {
      instance_.leave_bus();  // First, so that a later start waits to run in this one's place.
      end_pages();
      gtk_widget_hide(widget());
    });
  }

  void set_title_bar_colors(Color background, Color text) override {
    post_to_gtk([=, this] { title_bar_.set_colors(background, text); });
  }

  void exit(int status) override {
    post_to_gtk([this, status] {
      exit_status_ = status;
      close_gtk_loop();
    });
  }

  Result<void> create_tray(std::vector<TrayItem> menu) override {
    // A hidden window comes back when the panel goes, minimised, so that it stays in reach; but
    // not once the page has ended.
    tray_.emplace(config_.title, icon_path(), std::move(menu), actions_, [this] {
      if (!view_ || gtk_widget_get_visible(widget())) return;
      gtk_window_iconify(window_.get());
      gtk_widget_show(widget());
    });
    return {};
  }

 private:
  GtkWidget* widget() const { return GTK_WIDGET(window_.get()); }
  std::filesystem::path icon_path() const { return config_.storage_folder / kIconFile; }

  void arrange_window() {
    GtkWindow* window = window_.get();
    const Object<GdkPixbuf> icon(
        gdk_pixbuf_new_from_file_at_size(icon_path().c_str(), kIconPixels, kIconPixels, nullptr));
    gtk_window_set_icon(window, icon.get());
    gtk_window_set_title(window, config_.title.c_str());
    gtk_window_set_default_size(window, config_.size.width, config_.size.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
    set_dialog_parent(window);
    on_signal(window, "delete-event", [this](GtkWidget*, GdkEvent*) {
      close_requested();
      return true;
    });
  }

  void open_page() {
    confine_to_page(view_);
    drag_.watch(GTK_WIDGET(view_));
    gtk_widget_set_size_request(GTK_WIDGET(view_), config_.minimum_size.width,
                                config_.minimum_size.height);
    webkit_web_view_load_uri(view_, kPageAddress);
  }

  /// A view of its own gets a process of its own, and the old process ends with the old view.
  void replace_view() {
    WebKitWebView* old = std::exchange(view_, create_web_view(context_.get()));
    open_page();
    retire_view(old);
    gtk_container_remove(GTK_CONTAINER(window_.get()), GTK_WIDGET(old));
    gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    // The old view took the window's focus with it. An inactive or hidden window keeps the new one
    // as the widget that gets the keyboard once the window is active again.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  /// Closing hides the window while a tray icon can bring it back. Without one nothing else would
  /// let the user quit, so closing quits; the window goes at once, as it does on a hide.
  void close_requested() {
    const bool quits = !tray_ || !tray_->is_shown();
    gtk_widget_hide(widget());
    if (quits) actions_.post(handlers_.terminate);
  }

  void deliver(Invoke invoke) {
    if (invoke.name == "set_window_theme") return invoke.respond(theme_.set(invoke.body));
    if (invoke.name == "start_window_drag") {
      drag_.start(window_.get());
      return invoke.respond(SecretText("null"));
    }
    commands_.post(
        [this, invoke = std::move(invoke)]() mutable { handlers_.invoke(std::move(invoke)); });
  }

  static gboolean on_termination(void* data) {
    auto* self = static_cast<WebWindow*>(data);
    self->actions_.post(self->handlers_.terminate);
    return G_SOURCE_CONTINUE;
  }

  /// Destroyed with the window alone, a busy page would keep its process for seconds after the
  /// program, and a stopped one for good.
  void end_pages() {
    if (WebKitWebView* last = std::exchange(view_, nullptr)) end_view(last);
    end_retired_views();
  }

  /// Every way out passes here. The window goes before the workers stop: its dialogs go with it,
  /// and a worker may be waiting for one.
  void shut_down() {
    close_gtk_loop();
    end_pages();
    gtk_widget_destroy(widget());
    gdk_display_flush(gdk_display_get_default());
    commands_.stop();
    actions_.stop();
  }

  WindowConfig config_;
  Instance instance_;
  WindowHandlers handlers_;
  int exit_status_ = 0;
  Worker commands_{"commands"};
  /// Apart from the commands, so that locking and quitting never queue behind one.
  Worker actions_{"tray"};

  WindowTheme theme_;
  Object<WebKitWebContext> context_;
  CommandChannel channel_{context_.get(), [this](Invoke invoke) { deliver(std::move(invoke)); }};
  Object<GtkWindow> window_ = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  /// Owned by the window; null once the page has ended for good.
  WebKitWebView* view_ = create_web_view(context_.get());
  TitleBar title_bar_{window_.get(), config_.title};
  WindowDrag drag_;
  Selection clipboard_;
  std::optional<Tray> tray_;
};

/// A panel takes the tray's icon only as a file.
IoResult<void> store_icon(const WindowConfig& config) {
  const std::string icon = unpack(config.files, kIconFile).value_or("");
  const std::filesystem::path file = config.storage_folder / kIconFile;
  const std::optional<SecretBytes> stored = TRY(read_file(file));
  if (stored && text_of(*stored) == icon) return {};
  TRY(create_private_folder(config.storage_folder));
  return write_file_atomic(file, bytes_of(icon));
}

}  // namespace

Result<std::unique_ptr<Window>> open_window(WindowConfig config) {
  // GTK, WebKit and the tray would otherwise launch a bus where the session has none.
  if (!session_bus_address()) g_setenv(kSessionBusVariable, "disabled:", TRUE);
  // The view draws without the GPU, so the start need not wait while GTK and WebKit probe for one.
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_set_prgname(config.identifier.c_str());
  gdk_set_program_class(config.identifier.c_str());
  g_set_application_name(config.title.c_str());
  // A start that only hands over needs the display and nothing of GTK's: GTK would first wait for
  // the accessibility bus, which a session bus that lets it in and then stays silent never names.
  if (!gdk_init_check(nullptr, nullptr)) return fail("there is no display to open the window on");
  std::optional<Instance> instance =
      TRY(claim_folder(config.data_folder, config.identifier, config.title));
  if (!instance) return nullptr;
  if (!gtk_init_check(nullptr, nullptr)) return fail("there is no display to open the window on");
  // A full disk must not keep anyone from their passwords.
  if (const auto stored = as_text(store_icon(config)); !stored) {
    log_line("could not store the window's icon: " + stored.error());
  }
  return std::make_unique<WebWindow>(std::move(config), *std::move(instance));
}

}  // namespace tindrell::platform

#include "platform/webview.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

namespace selvary::desktop {

struct WebView::Impl {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::string origin;  // empty: no restriction
  std::string lastUrl;
  std::function<void()> processGone;
  std::function<void()> loaded;
  struct Binding {
    size_t arity;
    BoundFunction fn;
    Impl* owner;
  };
  std::map<std::string, std::unique_ptr<Binding>> bindings;
};

namespace {

constexpr const char* kMismatch = "function arguments mismatch";

// scheme://host:port of an address, the port always written; empty when the
// address is not absolute.
std::string originOf(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string out;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme && host) {
    int port = g_uri_get_port(uri);
    out = std::string(scheme) + "://" + host + ":" + std::to_string(port);
  }
  g_uri_unref(uri);
  return out;
}

bool allowed(const WebView::Impl* impl, const char* url) {
  if (impl->origin.empty()) return true;
  return url && originOf(url) == impl->origin;
}

// Resolves or rejects on a later turn of the loop, as a page expects of a
// promise that was handed out by a host call.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string json;
  std::string error;
};

gboolean sendReply(gpointer data) {
  auto* p = static_cast<PendingReply*>(data);
  if (!p->error.empty()) {
    webkit_script_message_reply_return_error_message(p->reply, p->error.c_str());
  } else {
    JSCValue* v = jsc_value_new_from_json(p->context, p->json.empty() ? "null" : p->json.c_str());
    if (!v) v = jsc_value_new_null(p->context);
    webkit_script_message_reply_return_value(p->reply, v);
    g_object_unref(v);
  }
  webkit_script_message_reply_unref(p->reply);
  g_object_unref(p->context);
  delete p;
  return G_SOURCE_REMOVE;
}

void replyLater(WebKitScriptMessageReply* reply, JSCValue* value, std::string json, std::string error) {
  auto* p = new PendingReply{webkit_script_message_reply_ref(reply),
                             JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), std::move(json),
                             std::move(error)};
  g_idle_add_full(G_PRIORITY_DEFAULT, sendReply, p, nullptr);
}

gboolean onBoundCall(WebKitUserContentManager*, JSCValue* args, WebKitScriptMessageReply* reply,
                     gpointer data) {
  auto* b = static_cast<WebView::Impl::Binding*>(data);
  WebView::Impl* impl = b->owner;
  // Other documents never load (see decide-policy); this also keeps a stray
  // message from a document that slipped through away from the host.
  if (!allowed(impl, webkit_web_view_get_uri(impl->view))) {
    replyLater(reply, args, {}, "not allowed");
    return TRUE;
  }
  std::vector<std::string> texts;
  bool ok = jsc_value_is_array(args);
  if (ok) {
    JSCValue* len = jsc_value_object_get_property(args, "length");
    size_t n = static_cast<size_t>(jsc_value_to_int32(len));
    g_object_unref(len);
    ok = n == b->arity;
    for (size_t i = 0; ok && i < n; ++i) {
      JSCValue* a = jsc_value_object_get_property_at_index(args, static_cast<guint>(i));
      ok = jsc_value_is_string(a);
      if (ok) {
        // As bytes: a C string would end the text at its first U+0000.
        GBytes* bytes = jsc_value_to_string_as_bytes(a);
        gsize size = 0;
        const char* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        texts.emplace_back(raw ? raw : "", size);
        g_bytes_unref(bytes);
      }
      g_object_unref(a);
    }
  }
  if (!ok) {
    replyLater(reply, args, {}, kMismatch);
    return TRUE;
  }
  replyLater(reply, args, b->fn(texts), {});
  return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* impl = static_cast<WebView::Impl*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // about:blank frames share the opener's origin and carry nothing of their own.
  if (uri && g_strcmp0(uri, "about:blank") == 0) return FALSE;
  if (!allowed(impl, uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* impl = static_cast<WebView::Impl*>(data);
  if (impl->processGone) impl->processGone();
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* impl = static_cast<WebView::Impl*>(data);
  if (event == WEBKIT_LOAD_FINISHED && impl->loaded) impl->loaded();
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // no context menu
}

// A refused close request keeps the view alive for the life of the process.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

}  // namespace

std::unique_ptr<WebView> WebView::create(const WebViewSettings& s) {
  if (!gdk_display_get_default()) return nullptr;
  auto impl = std::make_unique<Impl>();

  WebKitWebsiteDataManager* data = nullptr;
  if (!s.dataDir.empty()) {
    std::string cache = s.dataDir + "/cache";
    data = webkit_website_data_manager_new("base-data-directory", s.dataDir.c_str(), "base-cache-directory",
                                           cache.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  // The engine's memory-pressure monitor is a thread of this process, not of
  // the web process: it reads /proc every five seconds for as long as the
  // program runs, engine or none (12 wake-ups a minute between pictures). The
  // web process, which holds the memory, ends after each picture anyway.
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // CPU drawing: quicker without a GPU and far lighter after large canvases.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);

  impl->content = webkit_user_content_manager_new();
  GtkWidget* viewWidget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                                  settings, "user-content-manager", impl->content, nullptr));
  g_object_unref(context);
  g_object_unref(settings);
  if (!viewWidget) {
    g_object_unref(impl->content);
    return nullptr;
  }
  impl->view = WEBKIT_WEB_VIEW(viewWidget);

  // An offscreen window: WebKit treats the page as visible, so its timers run
  // at full speed; in a hidden ordinary window they were throttled ~200-fold.
  impl->window = gtk_offscreen_window_new();
  gtk_window_set_title(GTK_WINDOW(impl->window), s.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(impl->window), s.width, s.height);
  gtk_widget_set_size_request(viewWidget, s.width, s.height);
  gtk_widget_set_can_focus(viewWidget, FALSE);
  gtk_container_add(GTK_CONTAINER(impl->window), viewWidget);
  g_signal_connect(impl->window, "delete-event", G_CALLBACK(onDelete), nullptr);
  g_signal_connect(impl->view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
  g_signal_connect(impl->view, "decide-policy", G_CALLBACK(onDecidePolicy), impl.get());
  g_signal_connect(impl->view, "web-process-terminated", G_CALLBACK(onTerminated), impl.get());
  g_signal_connect(impl->view, "load-changed", G_CALLBACK(onLoadChanged), impl.get());
  gtk_widget_show_all(impl->window);
  return std::unique_ptr<WebView>(new WebView(std::move(impl)));
}

WebView::WebView(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebView::~WebView() {
  // A pending evaluation keeps the view object alive a moment longer; nothing
  // it or the page sends may reach the freed Impl or its bindings.
  if (impl_->view) g_signal_handlers_disconnect_by_data(impl_->view, impl_.get());
  for (auto& [name, binding] : impl_->bindings) {
    g_signal_handlers_disconnect_by_data(impl_->content, binding.get());
  }
  if (impl_->window) gtk_widget_destroy(impl_->window);
  if (impl_->content) g_object_unref(impl_->content);
}


void WebView::bind(const std::string& name, size_t arity, BoundFunction fn) {
  auto b = std::make_unique<Impl::Binding>(Impl::Binding{arity, std::move(fn), impl_.get()});
  std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(impl_->content, signal.c_str(), G_CALLBACK(onBoundCall), b.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(impl_->content, name.c_str(), nullptr);
  impl_->bindings[name] = std::move(b);
  // The page's global: forwards its arguments as one array and hands back the
  // promise that the host's reply settles. Only texts are sent: a value the
  // message channel cannot carry (a symbol, a function, a node) would
  // otherwise leave the promise pending for ever, and the host would never
  // hear of the call.
  char* quoted = g_strescape(name.c_str(), nullptr);
  std::string shim = std::string("(function(){var h=window.webkit.messageHandlers[\"") + quoted +
                     "\"];window[\"" + quoted +
                     "\"]=function(){var a=Array.prototype.slice.call(arguments);"
                     "for(var i=0;i<a.length;i++)if(typeof a[i]!==\"string\")"
                     "return Promise.reject(new Error(\"" + kMismatch + "\"));"
                     "try{return h.postMessage(a);}catch(e){return Promise.reject(e);}};})();";
  g_free(quoted);
  addStartScript(shim);
}

void WebView::addStartScript(const std::string& script) {
  WebKitUserScript* s =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(impl_->content, s);
  webkit_user_script_unref(s);
}

void WebView::navigate(const std::string& url) {
  impl_->lastUrl = url;
  webkit_web_view_load_uri(impl_->view, url.c_str());
}

void WebView::eval(const std::string& script) {
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

namespace {

struct EvalCall {
  std::function<void(const WebView::EvalResult&)> finished;
};

void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<EvalCall> call(static_cast<EvalCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  WebView::EvalResult out;
  if (value) {
    char* json = jsc_value_to_json(value, 0);
    if (json) out.json = json;
    g_free(json);
    g_object_unref(value);
  } else if (error) {
    // A result that cannot cross (a promise) is no failure of the script.
    out.threw = g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED);
    g_error_free(error);
  }
  if (call->finished) call->finished(out);
}

}  // namespace

void WebView::evaluate(const std::string& script, std::function<void(const EvalResult&)> finished) {
  auto* call = new EvalCall{std::move(finished)};
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), -1, nullptr, nullptr, nullptr, onEvaluated,
                                      call);
}

void WebView::terminateWebProcess() { webkit_web_view_terminate_web_process(impl_->view); }

std::string WebView::uri() const {
  const char* u = webkit_web_view_get_uri(impl_->view);
  return u ? u : "";
}

void WebView::restrictTo(const std::string& origin) { impl_->origin = originOf(origin); }

void WebView::onProcessGone(std::function<void()> fn) { impl_->processGone = std::move(fn); }

void WebView::onLoaded(std::function<void()> fn) { impl_->loaded = std::move(fn); }

void WebView::reload() {
  const char* current = webkit_web_view_get_uri(impl_->view);
  std::string url = current && *current ? current : impl_->lastUrl;
  if (!url.empty()) webkit_web_view_load_uri(impl_->view, url.c_str());
}

}  // namespace selvary::desktop

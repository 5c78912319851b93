/*
 * Registers the local URI scheme with a WebKit context, so that page requests are answered from an
 * asset provider. A request ends with a not-found error when its address does not parse, names
 * another host, or has a path with no asset. Otherwise the asset's bytes are streamed with a media
 * type guessed from the path.
 */
#include "framework/gtk/asset_scheme.h"

#include <string>

#include "framework/app/page_host.h"
#include "framework/assets/content_type.h"
#include "framework/url/url.h"

namespace fw::gtk {
namespace {

void not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context,
                           std::shared_ptr<assets::AssetProvider> assets) {
  std::string scheme(app::local_scheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer data) {
        // The callback data is a heap-allocated shared_ptr that lives until the context's destroy
        // notify deletes it.
        const auto& provider = *static_cast<std::shared_ptr<assets::AssetProvider>*>(data);
        auto address = url::Url::parse(webkit_uri_scheme_request_get_uri(request));
        if (!address || address->hostname() != app::local_host)
          return not_found(request);
        std::string key(address->path());
        auto bytes = provider ? provider->get(key) : std::nullopt;
        if (!bytes)
          return not_found(request);
        // The bytes move to the heap so the GBytes can use them in place. Its free function
        // deletes the vector once the last reference is dropped.
        auto* heap = new std::vector<std::uint8_t>(std::move(*bytes));
        GBytes* body = g_bytes_new_with_free_func(
            heap->data(), heap->size(),
            [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, heap);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
        webkit_uri_scheme_request_finish(request, stream,
                                         static_cast<gint64>(g_bytes_get_size(body)),
                                         std::string(assets::content_type_for(key)).c_str());
        g_object_unref(stream);
        g_bytes_unref(body);
      },
      new std::shared_ptr<assets::AssetProvider>(std::move(assets)),
      [](gpointer data) { delete static_cast<std::shared_ptr<assets::AssetProvider>*>(data); });
}

}  // namespace fw::gtk

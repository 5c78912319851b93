/*
 * Holds the dialog and opener facilities' page scripts as raw JavaScript strings. Both return
 * early outside the top frame or when window.__FW__ is missing, so they depend on invoke_script
 * having run first. Both discard rejected calls, so a refusal by the access policy leaves no
 * unhandled promise.
 */
#include "framework/ipc/facility_scripts.h"

namespace fw::ipc {

std::string_view dialog_page_script() {
  // text turns undefined into an empty string and anything else into String(message). confirm
  // answers false without waiting for the dialog.
  return R"JS((() => {
  if (window.top !== window || !window.__FW__) return;
  const invoke = window.__FW__.invoke;
  const show = (args) => { invoke('dialog.message', args).catch(() => {}); };
  const text = (message) => (message === undefined ? '' : String(message));
  window.alert = function alert(message) {
    show({ message: text(message), kind: 'info' });
  };
  window.confirm = function confirm(message) {
    show({ message: text(message), kind: 'info', buttons: 'OkCancel' });
    return false;
  };
})();
)JS";
}

std::string_view opener_page_script() {
  // The listener runs in the capture phase on window, before listeners on the link itself.
  // composedPath finds anchors inside shadow roots. An href that URL cannot parse is ignored, and
  // clicks that would not open a new window are left to the page.
  return R"JS((() => {
  if (window.top !== window || !window.__FW__) return;
  const invoke = window.__FW__.invoke;
  const handed = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    const opensWindow = link.target === '_blank' || event.ctrlKey || event.shiftKey;
    let url;
    try { url = new URL(link.href); } catch (_) { return; }
    if (!opensWindow || !handed.includes(url.protocol)) return;
    event.preventDefault();
    invoke('opener.open_url', { url: url.href }).catch(() => {});
  }, true);
})();
)JS";
}

}  // namespace fw::ipc

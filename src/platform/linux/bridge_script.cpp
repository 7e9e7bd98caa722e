#include "platform/linux/bridge_script.h"

#include <nlohmann/json.hpp>

namespace sentrel::desktop {

namespace {

// Messages to the shell are JSON texts:
//   {"kind":"invoke","cmd":name,"args":object}
//   {"kind":"open_url","url":text}
//   {"kind":"window","op":"show"|"hide"|"focus"}
// and every reply is a JSON text {"ok":value} or {"error":text}.
constexpr std::string_view kScriptHead = R"JS((function () {
  'use strict';
  if (window.__NORVA__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.norva;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  var parse = JSON.parse;
  var stringify = JSON.stringify;

  function request(message) {
    var sent;
    try {
      sent = post(stringify(message));
    } catch (failure) {
      return Promise.reject(String(failure && failure.message || failure));
    }
    return sent.then(function (reply) {
      var answer;
      try {
        answer = parse(reply);
      } catch (failure) {
        throw 'malformed reply from the shell';
      }
      if (answer && typeof answer.error === 'string') throw answer.error;
      return answer ? answer.ok : undefined;
    }, function (failure) {
      throw (failure && typeof failure.message === 'string') ? failure.message : String(failure);
    });
  }

  var listeners = new Map();
  function deliver(event, payloadText) {
    var set = listeners.get(event);
    if (!set || set.size === 0) return;
    var payload;
    try {
      payload = parse(payloadText);
    } catch (failure) {
      return;
    }
    Array.from(set).forEach(function (entry) {
      try {
        entry(payload);
      } catch (failure) {
        setTimeout(function () { throw failure; });
      }
    });
  }
  Object.defineProperty(window, '__norva_deliver', { value: deliver });

  function windowRequest(op) {
    return function () {
      return request({ kind: 'window', op: op }).then(function () {});
    };
  }

  var bridge = {
    invoke: function (cmd, args) {
      return request({
        kind: 'invoke',
        cmd: String(cmd),
        args: (args === undefined || args === null) ? {} : args
      });
    },
    listen: function (event, handler) {
      if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
      var name = String(event);
      var entry = function (payload) { handler(payload); };
      var set = listeners.get(name);
      if (!set) {
        set = new Set();
        listeners.set(name, set);
      }
      set.add(entry);
      return Promise.resolve(function unlisten() { set.delete(entry); });
    },
    openUrl: function (url) {
      return request({ kind: 'open_url', url: String(url) }).then(function () {});
    },
    window: Object.freeze({
      label: )JS";

constexpr std::string_view kScriptTail = R"JS(,
      show: windowRequest('show'),
      hide: windowRequest('hide'),
      focus: windowRequest('focus')
    })
  };
  Object.defineProperty(window, '__NORVA__', { value: Object.freeze(bridge), enumerable: true });
})();
)JS";

constexpr std::string_view kDeliverBody =
    "if (typeof window.__norva_deliver === 'function') window.__norva_deliver(event, payload);";

}  // namespace

std::string bridge_script(std::string_view window_label) {
  std::string script(kScriptHead);
  // A JSON string with every non-ASCII character escaped is a valid script string
  // literal, whatever the label holds.
  script += nlohmann::json(std::string(window_label)).dump(-1, ' ', true);
  script += kScriptTail;
  return script;
}

std::string_view deliver_function_body() {
  return kDeliverBody;
}

}  // namespace sentrel::desktop

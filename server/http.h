// The HTTP requests and answers the routes see, apart from the library that reads and writes
// them (server/http_server.cpp), so that the routes are plain code over plain types.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pqs {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // the target up to '?', as sent
  std::vector<std::pair<std::string, std::string>> params;   // the query, decoded
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;
  std::string remoteAddr;

  // Header names compare without case; the first of a name counts.
  bool hasHeader(const std::string& name) const;
  std::string header(const std::string& name) const;
  bool hasParam(const std::string& name) const;
  std::string param(const std::string& name) const;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;

  void setHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
  void setContent(std::string text, std::string type) {
    body = std::move(text);
    contentType = std::move(type);
  }
};

// Fills the answer to one request, there and then.
using Handler = std::function<void(const Request&, Response&)>;
// Takes the answer to a request, once, from any thread.
using Respond = std::function<void(Response)>;
// Answers one request, now or later, through `respond`.
using AsyncHandler = std::function<void(Request, Respond respond)>;

// Splits "a=1&b=x%20y" into its decoded pairs ('+' is a space); a pair that does not decode is
// kept as sent.
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query);

}  // namespace pqs

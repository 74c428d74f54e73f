// Requests to the maker's information server: the query string that identifies the program
// (product, edition, version, language), a GET of a page below the product's folder whose short
// answer the caller reads, and the POST of a form to the screenshot upload script. Network use
// needs the setting "ConnectNetwork" of section "main"; nothing is logged or shown here.
#pragma once

#include <cstddef>

#include "app/online/http_client.h"

constexpr std::size_t kInfoResponseBytes = 4097;
constexpr std::size_t kUploadResponseBytes = 4096;

// "product=...&type=...&major=..&minor=..&revision=..[&locale=tag]" into buffer (at least 512
// bytes), or into a program-wide buffer when none is given.
const char* build_server_query(char* buffer);
// response: kInfoResponseBytes bytes; holds the NUL-terminated answer on success.
bool request_info_server(const char* path, const char* extra, char* response);
// response: kUploadResponseBytes bytes.
bool upload_to_info_server(const http_form& form, char* response);

// The information server's base URL (ends with a slash).
const char* InfoServerBaseUrl();
// Tests point the requests at a loopback server; null puts the real address back.
void SetInfoServerBaseUrlForTesting(const char* url);

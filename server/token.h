// Player tokens: 32 random bytes as 43 characters of base64url; the server keeps only SHA-256.
#pragma once
#include <string>
#include <string_view>

namespace pqs {

std::string newToken();  // throws std::runtime_error when the system has no randomness to give
// The lower-case hex SHA-256 of the token, as stored and looked up.
std::string tokenHash(std::string_view token);
// A token's form: 43 characters of A-Z a-z 0-9 - _.
bool tokenWellFormed(std::string_view token);

}  // namespace pqs

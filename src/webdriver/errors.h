#pragma once
// Every exception the WebDriver client throws, in one place so that a caller can catch narrowly without
// pulling in the client itself. All derive from WebDriverError, a std::runtime_error; where each is
// thrown is stated with the operation that throws it.

#include <stdexcept>

namespace zelvane::webdriver {

// Base of every error the WebDriver client throws.
class WebDriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer that is not JSON, or JSON of an unexpected shape.
class AnswerFormatError : public WebDriverError {
public:
    using WebDriverError::WebDriverError;
};

// Undecodable or unencodable pictures, bad Base64 and impossible sizes.
class ImageError : public WebDriverError {
public:
    using WebDriverError::WebDriverError;
};

// A file that cannot be created or written.
class FileError : public WebDriverError {
public:
    using WebDriverError::WebDriverError;
};

} // namespace zelvane::webdriver

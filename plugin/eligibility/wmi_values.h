// Owners of the automation values that a WMI query passes around: a BSTR freed and a
// VARIANT cleared on every way out of the scope that holds them.
#pragma once

#include "eligibility/name_text.h"
#include "platform/platform.h"

#include <oleauto.h>

class ScopedBstr {
 public:
  explicit ScopedBstr(const WCHAR* text) : m_bstr(SysAllocString(text)) {}
  ~ScopedBstr() { SysFreeString(m_bstr); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;

  BSTR Get() const { return m_bstr; }

 private:
  BSTR m_bstr;
};

class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&m_value); }
  ~ScopedVariant() { VariantClear(&m_value); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  // For an out-parameter; the value must be empty.
  VARIANT* Receive() { return &m_value; }
  // Copies out the text the value holds; false when it holds none.
  bool CopyText(WideString* text) const;

 private:
  VARIANT m_value;
};

/*
 * Makes one member of a request object fail: a Dispatch wrapper answers for the reply text itself
 * and hands other names and calls to the object it holds. A registered class factory builds a
 * wrapper around a fresh real object, and the ProgID is then pointed at that class.
 */
#include "tests/e2e/program/reply_text_fault.h"

#include "automation/automation_registry.h"
#include "automation/automation_status.h"

namespace ws::e2e {

namespace {

constexpr DISPID kReplyTextId = 0x7fff;

class ReplyTextFails final : public Dispatch {
 public:
  explicit ReplyTextFails(Ref<Dispatch> pReal) : pReal(std::move(pReal)) {}

  HRESULT getIDsOfNames(std::u16string_view cName, DISPID& nDispId) override {
    // The id handed out here is the wrapper's own, so invoke can catch it before the real object
    // sees it.
    if (cName == u"RESPONSETEXT" || cName == u"responseText") {
      nDispId = kReplyTextId;
      return S_OK;
    }
    return pReal->getIDsOfNames(cName, nDispId);
  }
  HRESULT invoke(DISPID nDispId, std::uint16_t wFlags, std::span<const Variant> aArgs,
                 Variant* pResult, ExcepInfo* pExcepInfo, unsigned* pArgError) override {
    if (nDispId == kReplyTextId)
      return raiseException(pExcepInfo, E_PENDING, u"XMLHTTP",
                            u"responseText: the data is not available");
    return pReal->invoke(nDispId, wFlags, aArgs, pResult, pExcepInfo, pArgError);
  }

 private:
  Ref<Dispatch> pReal;
};

}  // namespace

void breakReplyTextOfRequestObject() {
  ClassRegistry& registry = automationRegistry();
  ClassId realClass;
  // Looked up before the ProgID is registered again below; afterwards the name would lead to the
  // wrapper's class and its factory would call itself.
  registry.clsidFromProgId(u"MSXML2.XMLHTTP", realClass);
  const ClassId brokenClass = *ClassId::parse(u"{6A1F0E3C-5B2D-4C8E-9F70-1D2E3F405162}");
  registry.registerClass(brokenClass, [realClass](Ref<Dispatch>& pInstance) {
    Ref<Dispatch> pReal;
    const HRESULT nStatus = automationRegistry().createInstance(realClass, pReal);
    if (failed(nStatus)) return nStatus;
    pInstance = Ref<Dispatch>(new ReplyTextFails(std::move(pReal)));
    return S_OK;
  });
  registry.registerProgId(u"MSXML2.XMLHTTP", brokenClass);
}

}  // namespace ws::e2e

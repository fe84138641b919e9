// The request operations of channels: each records its arguments in order.
#include "QlobObjects.h"

namespace qlob {

// Records each channel request under its own name and returns the library's answer at once; a null
// name or text becomes the word null through T.
bool ZorvUserImpl::CreateChannel(const char16_t* name) { return Record("CreateChannel", {T(name)}); }
bool ZorvUserImpl::BreakChannel() { return Record("BreakChannel", {}); }
bool ZorvUserImpl::ChangeChannel(uint32_t a, uint32_t b) { return Record("ChangeChannel", {N(a), N(b)}); }
bool ZorvUserImpl::LeaveChannel(uint32_t a) { return Record("LeaveChannel", {N(a)}); }
bool ZorvUserImpl::QueryChannelList(uint32_t a, const char16_t* text, uint32_t c, uint32_t d)
{
    // The text stands at index 1, between the numbers, as in the parameter list.
    return Record("QueryChannelList", {N(a), T(text), N(c), N(d)});
}
bool ZorvUserImpl::QueryChannelRole(uint32_t a) { return Record("QueryChannelRole", {N(a)}); }
bool ZorvUserImpl::ChannelTalk(uint32_t a, const char16_t* text) { return Record("ChannelTalk", {N(a), T(text)}); }

}  // namespace qlob

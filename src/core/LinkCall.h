#pragma once
// The one way a lower layer calls a function its upper layer installed: through the link when it
// is set, else the answer the link's absence means. No call site tests for null itself.
#include <utility>

template <class R, class... Params, class Absent, class... Args>
R CallLink(R (*link)(Params...), Absent&& absent, Args&&... args)
{
    return link ? link(std::forward<Args>(args)...) : static_cast<R>(std::forward<Absent>(absent));
}

template <class... Params, class... Args>
void CallLink(void (*link)(Params...), Args&&... args)
{
    if (link) link(std::forward<Args>(args)...);
}

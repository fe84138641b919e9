#pragma once
// One received frame as the drain hands it out, and the handler the drain hands it to.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// The whole frame (header included), in the queue's own storage and readable for the duration
// of the drain.
struct NetFrame {
    uint16_t length = 0;
    uint16_t id = 0;
    const uint8_t* data = nullptr;
};

// A borrowed frame handler: the caller's function, or a pointer to its callable and one
// function that calls it. It neither allocates nor copies the callable, so it must not outlive
// the call it is passed to; a call is one indirect jump.
class FrameReceiver {
public:
    using Function = void (*)(const NetFrame&);

    FrameReceiver(Function function) noexcept : m_call(CallFunction) { m_target.function = function; }

    template <class F>
        requires(!std::is_function_v<std::remove_reference_t<F>> &&
                 !std::is_same_v<std::remove_cvref_t<F>, FrameReceiver> && std::is_invocable_v<F&, const NetFrame&>)
    FrameReceiver(F&& callable) noexcept : m_call(CallObject<std::remove_reference_t<F>>)
    {
        m_target.object = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
    }

    void operator()(const NetFrame& frame) const { m_call(m_target, frame); }

private:
    union Target {
        void* object;
        Function function;
    };

    static void CallFunction(Target target, const NetFrame& frame) { target.function(frame); }
    template <class F>
    static void CallObject(Target target, const NetFrame& frame)
    {
        (*static_cast<F*>(target.object))(frame);
    }

    Target m_target;
    void (*m_call)(Target, const NetFrame&);
};

#pragma once
// What a table asks of the ads controller (the object named "Publicidad"): show the full-screen
// ad before a deal. The controller's behaviour implements it; the tables find it by that name.
#include <string_view>

namespace tapete::platform {

class AnunciosPatrocinados {
public:
    static constexpr std::string_view kNodeName = "Publicidad";

    virtual void MostrarAnuncioPatrocinado() = 0;

protected:
    ~AnunciosPatrocinados() = default;
};

}  // namespace tapete::platform

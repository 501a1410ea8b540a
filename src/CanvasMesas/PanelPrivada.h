#pragma once
// The lobby's "Mesa privada" card, node "Privada" of "CanvasMesas(Clone)": "Crear" asks the
// server for a table of its own and shows its code large with "Copiar" (the system clipboard);
// "Unirse" takes a code in "CampoCodigo". Either way a seat button ("Asiento0" to "Asiento3")
// sits down with "UnirseMesaPrivada"; the "UnidoMesa" that answers names the table's key, which
// is stored as "Mesa" with the seat before the online table opens (it sends the key back to the
// server, which keeps the seat). A refusal's text shows in "Aviso" (hidden while there is none).
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/TextField.h"
#include "platform/socketio/Client.h"

namespace tapete {

class PanelPrivada final : public engine::Behaviour {
public:
    // Seated: the lobby opens the online table.
    std::function<void()> alSentarse;

    void onDestroy() override;

    void Abrir();
    void Cerrar();
    void Crear();
    void Unirse();  // shows the code field
    void Copiar();
    void Sentarse(int asiento);

    const std::string& codigo() const { return codigo_; }

private:
    friend void construirPanelPrivada(engine::Node& pantalla, PanelPrivada*& panel);
    void Enlazar();
    void Desenlazar();
    void Modo(bool creando, bool uniendo);
    void Avisar(const std::string& texto);

    engine::Node* codigoTexto_ = nullptr;
    engine::Node* copiar_ = nullptr;
    engine::Node* campo_ = nullptr;
    engine::TextField* campoTexto_ = nullptr;
    engine::Node* asientos_ = nullptr;
    engine::Node* aviso_ = nullptr;
    engine::NodeRef socketNode_;
    sio::Client* socket_ = nullptr;
    std::vector<sio::Client::HandlerId> enlaces_;
    std::string codigo_;     // of the table made here, or typed
    int asiento_ = -1;       // asked for, until the answer
};

// Adds the hidden card "Privada" to the lobby screen.
void construirPanelPrivada(engine::Node& pantalla, PanelPrivada*& panel);

}  // namespace tapete

/*
 * Keeps one company's users in a searchable, paged list, shows the current page as cards and runs
 * the actions on them against the server. A load fills _lista with the users and their search
 * texts; loads, searches and page turns all end in _pintar, which brings the chips, cards, pager
 * and state panel in line with _lista. A card only reports which action was chosen, and _alAccion
 * starts the matching coroutine without waiting for it. The page can be closed during a dialog or
 * a request, so coroutines that go on using it after a wait hold a QPointer to it and check that
 * first.
 */
#include "pages/usuarios/usuarios_page.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/desenlace.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/utils/textos_busqueda.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/carga_en_pagina.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/usuarios/dialogos_usuario.h"
#include "pages/usuarios/tarjeta_usuario.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tvx {

namespace {

// The list, then its search texts built on the pool.
QCoro::Task<std::pair<QList<Usuario>, QList<QString>>>
conTextosDeBusqueda(QCoro::Task<QList<Usuario>> peticion,
                    std::function<QStringList(const Usuario &)> campos)
{
    // Both parameters are taken by value so that they live in the coroutine's frame across the
    // waits.
    QList<Usuario> usuarios = co_await std::move(peticion);
    // The list is passed without moving it, as it is still needed for the result. Users and texts
    // come from the same answer, so one load's users are not paired with another's texts.
    auto lectura = textosBusquedaEnSegundoPlano<Usuario>(usuarios, std::move(campos));
    QList<QString> textos = co_await std::move(lectura);
    co_return std::pair{std::move(usuarios), std::move(textos)};
}

// Widths in pixels. A window of 1100 or more asks for cards of at least 420, a narrower one for at
// least 500.
constexpr int anchoVentanaAmplia = 1100;
constexpr int anchoTarjetaAmplia = 420;
constexpr int anchoTarjetaEstrecha = 500;

// What a search can match: name, e-mail and role, but not the id. A provisional e-mail is included
// too, although the details replace it with a note.
QStringList camposBusqueda(const Usuario &usuario)
{
    return {usuario.nombre, usuario.email, usuario.rol};
}

QString siNo(bool valor)
{
    return valor ? u"Sí"_s : u"No"_s;
}

} // namespace

// The card factory passed here uses _cuadricula as the parent of each card, so no card may be
// bound before the body below has created the grid. The body only builds empty widgets; their
// numbers and cards come from _pintar.
UsuariosPage::UsuariosPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaSeccion(u"Usuarios"_s, u"Administra usuarios con acceso a la empresa activa."_s,
                    companyName, parent),
      _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _lista(camposBusqueda, [](const Usuario &usuario) { return usuario.idUsuario; }),
      _tarjetas([this](int lugar) { return _crearTarjeta(lugar); },
                [](QWidget *tarjeta, const Usuario &usuario) {
                    // The cast holds because _crearTarjeta, the factory above, makes nothing but
                    // TarjetaUsuario.
                    static_cast<TarjetaUsuario *>(tarjeta)->establecerUsuario(usuario);
                })
{
    // A user's card is costly: a page of them is built over a few turns.
    _tarjetas.establecerPresupuesto(8ms);
    _nuevo = crearBoton(u"Nuevo usuario"_s);
    _nuevo->setIcon(icono(Icono::agregarPersona, QColor(colores::sobrePrimario)));
    connect(_nuevo, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirFormularioUsuario()); });
    agregarAccion(_nuevo);

    auto *filtros = new QWidget;
    auto *columnaFiltros = new QVBoxLayout(filtros);
    columnaFiltros->setContentsMargins(0, 0, 0, 0);
    columnaFiltros->setSpacing(12);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    _chipTotal = new InfoChip(Icono::personas, u"0 usuarios"_s);
    _chipVisibles = new InfoChip(Icono::buscar, u"0 visibles"_s);
    chips->addWidget(_chipTotal);
    chips->addWidget(_chipVisibles);
    chips->addStretch(1);
    columnaFiltros->addLayout(chips);
    _busqueda = new QLineEdit;
    _busqueda->setPlaceholderText(u"Buscar usuario"_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setClearButtonEnabled(true);
    columnaFiltros->addWidget(_busqueda);
    agregar(new SectionCard(filtros));

    // Each edit of the text, the clear button's included, passes through the debouncer, so
    // filtering and rebinding the cards wait for a pause in the typing.
    _debounce = new Debounceador(this);
    connect(_busqueda, &QLineEdit::textChanged, this,
            [this] { _debounce->ejecutar([this] { _aplicarBusqueda(); }); });

    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    _cuadricula = new ResponsiveCardGrid({}, _anchoMinimo, 16, contenido);
    columna->addWidget(_cuadricula);
    // The zeros stand until _pintar hands over the real page. Both callbacks move the page in
    // _lista first, because _pintar reads it from there, and scroll up last so that the new page
    // is seen from its first card.
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false,
        [this] {
            _lista.retroceder();
            _pintar();
            desplazarArriba(areaDesplazable());
        },
        [this] {
            _lista.avanzar();
            _pintar();
            desplazarArriba(areaDesplazable());
        });
    columna->addWidget(_paginacion);

    // The state panel wraps only the grid and the pager. The search box and the chips were added
    // outside it, so they stay in place while it shows an error or an empty list.
    _estado = new EstadoCarga(contenido);
    connect(_estado, &EstadoCarga::reintentar, this, &PaginaSeccion::recargar);
    agregar(_estado, 1);
}

UsuariosPage::~UsuariosPage()
{
    // The waiting search holds a pointer to this page, so it is dropped before the members it
    // would use are destroyed.
    _debounce->dispose();
}

QList<TarjetaUsuario *> UsuariosPage::tarjetas() const
{
    QList<TarjetaUsuario *> tarjetas;
    for (QWidget *tarjeta : _tarjetas.enUso())
        tarjetas.append(static_cast<TarjetaUsuario *>(tarjeta));
    return tarjetas;
}

QWidget *UsuariosPage::_crearTarjeta(int lugar)
{
    // The card starts with an empty user; the binding function given in the constructor fills in
    // the real one. The slots below keep the card's place, not a user.
    auto *tarjeta = new TarjetaUsuario({}, _cuadricula);
    // The card is bound again as the list changes: each action reads what it shows now.
    connect(tarjeta, &TarjetaUsuario::infoPedida, this,
            [this, lugar] { mostrarInfoUsuario(_tarjetas.item(lugar)); });
    connect(tarjeta, &TarjetaUsuario::accionElegida, this, [this, lugar](const QString &valor) {
        // A copy, so the action keeps the user who was clicked even if a search or a reload binds
        // this place to someone else.
        const Usuario usuario = _tarjetas.item(lugar);
        _alAccion(usuario, valor);
    });
    return tarjeta;
}

void UsuariosPage::buscarAhora()
{
    // Drops the waiting search first, or the same text would be applied a second time after the
    // pause.
    _debounce->dispose();
    _aplicarBusqueda();
}

void UsuariosPage::_aplicarBusqueda()
{
    // The text is read when the search runs, not when it was scheduled, so the last state of the
    // box counts.
    _lista.establecerConsulta(_busqueda->text());
    _pintar();
}

QCoro::Task<> UsuariosPage::cargar()
{
    // Taken now: the page may be gone when the list arrives.
    auto lectura = conTextosDeBusqueda(_servicio.obtenerUsuarios(_companyId), _lista.campos());
    co_await cargarEnPagina(this, guardia(), _estado, std::move(lectura),
                            [this](std::pair<QList<Usuario>, QList<QString>> respuesta) {
                                // Users and texts are replaced together and before painting, since
                                // _pintar takes its counts and its page from _lista.
                                _lista.establecer(std::move(respuesta.first),
                                                  std::move(respuesta.second));
                                _pintar();
                            });
}

int UsuariosPage::_anchoMinimoParaVentana() const
{
    // Measures the whole window, not this page, so side panels do not count: 1100 gives 420, 1099
    // gives 500.
    return window()->width() >= anchoVentanaAmplia ? anchoTarjetaAmplia : anchoTarjetaEstrecha;
}

void UsuariosPage::resizeEvent(QResizeEvent *evento)
{
    PaginaSeccion::resizeEvent(evento);
    // Repaints only when the window crosses the threshold: going from 1200 to 1150 keeps 420 and
    // does nothing, going on to 1050 changes it to 500. An empty list is left out because _pintar
    // would put up the "no users yet" message, even over a first load still running.
    if (_anchoMinimoParaVentana() != _anchoMinimo && !_lista.items().isEmpty())
        _pintar();
}

void UsuariosPage::_pintar()
{
    // Counts the matches on all pages, not the cards on this one: with 45 users and 30 matches the
    // chips say 45 and 30, while the grid holds 20.
    const qsizetype filtrados = _lista.cantidadFiltrados();
    const PaginaVisible<Usuario> pagina = _lista.paginaVisible();
    _chipTotal->establecerTexto(u"%1 usuarios"_s.arg(formatearEntero(_lista.size())));
    _chipVisibles->establecerTexto(u"%1 visibles"_s.arg(formatearEntero(filtrados)));

    // The width is stored for resizeEvent to compare with, and set on the layout before the cards
    // are bound, so they are arranged with the new minimum.
    _anchoMinimo = _anchoMinimoParaVentana();
    static_cast<CuadriculaLayout *>(_cuadricula->layout())->establecerAnchoMinimo(_anchoMinimo);
    // Binding works within the time budget set in the constructor, so later cards of the page may
    // appear some turns after this call returns.
    _tarjetas.enlazar(_cuadricula->layout(), pagina.items);
    _cuadricula->setVisible(!pagina.items.isEmpty());
    _paginacion->actualizar(pagina, filtrados);

    // A failed load keeps its message until the next load.
    if (_estado->estado() == EstadoCarga::Estado::error)
        return;
    // Two cases give zero matches: nothing was loaded, or users were loaded and the search left
    // none. With 12 users and no match the second message is shown.
    if (filtrados == 0)
        _estado->mostrarVacio(_lista.items().isEmpty()
                                  ? u"Todavía no hay usuarios para mostrar."_s
                                  : u"No hay usuarios que coincidan con la búsqueda."_s,
                              Icono::gafete);
    else
        _estado->mostrarContenido();
}

void UsuariosPage::_alAccion(const Usuario &usuario, const QString &valor)
{
    // The values are the constants the card puts in its menu and buttons; an unknown one does
    // nothing. The coroutines take the user by value, so each has its own copy once this reference
    // is gone.
    if (valor == QLatin1StringView(TarjetaUsuario::editar))
        lanzarSinEsperar(editarUsuario(usuario));
    else if (valor == QLatin1StringView(TarjetaUsuario::resetearPassword))
        lanzarSinEsperar(resetearPasswordUsuario(usuario));
    else if (valor == QLatin1StringView(TarjetaUsuario::configurarPin))
        lanzarSinEsperar(configurarPin(usuario));
    else if (valor == QLatin1StringView(TarjetaUsuario::eliminar))
        lanzarSinEsperar(eliminarUsuario(usuario));
}

void UsuariosPage::_mensajeFalla(const std::exception_ptr &falla)
{
    // The message is shown for each failure, but only an unknown outcome reloads the list. This is
    // no coroutine, so the reload is started without waiting for it.
    mostrarFalla(this, falla);
    // The list then shows whether the change was made.
    if (ResultadoEscritura::deReportando(falla).desconocida())
        lanzarSinEsperar(cargar());
}

void UsuariosPage::mostrarInfoUsuario(const Usuario &usuario)
{
    // Works on a copy, as only the shown text is capitalised ("admin" becomes "Admin"). An empty
    // role has no first character to read, hence the check.
    QString rol = usuario.rol;
    if (!rol.isEmpty())
        rol[0] = rol.at(0).toUpper();
    const QList<CampoInfo> filas = {
        {u"Email"_s, usuario.correoProvisional ? u"Sin correo real (solo entra por PIN)"_s
                                               : usuario.email},
        {u"Rol"_s, rol},
        {u"Cuenta activa"_s, usuario.activo ? u"Sí"_s : u"No, está desactivada"_s},
        {u"Contraseña configurada"_s, siNo(usuario.tienePassword)},
        {u"PIN de login rápido configurado"_s, siNo(usuario.tienePin)},
    };
    mostrarInfoDetalle(this, filas, Icono::gafete, usuario.nombre);
}

QCoro::Task<> UsuariosPage::abrirFormularioUsuario()
{
    QPointer<UsuariosPage> self(this);
    // The dialog is a child of the page and may be destroyed with it during the wait, so it is
    // held by a QPointer as well. The sending closure copies the company id and makes its own
    // service, and so uses no member of the page.
    QPointer<DialogoNuevoUsuario> dialogo = new DialogoNuevoUsuario(
        [idEmpresa = _companyId](NuevoUsuario datos) {
            UsuarioService servicio;
            return escrituraHecha(servicio.crearUsuario(datos.email, idEmpresa, datos.nombre,
                                                        datos.password, datos.pin, datos.rol));
        },
        // The dialog shows a failure, and its guard reloads the list after a write with no
        // answer: nothing to show on the page.
        {},
        this);
    // A new user landed when one with the same e-mail (or, without one, name and role)
    // appeared.
    std::function<const QList<Usuario> &()> lista = [this]() -> const QList<Usuario> & {
        // Read at each call, so a check after a reload sees the new users. The reference in the
        // lambda's return type matters: without it the lambda would return a copy, and the
        // reference handed on would dangle.
        return usuarios();
    };
    // Works in two steps: the outer function reads the form when called, and the inner one
    // compares users with that copy. Later typing in the form then does not change which user is
    // looked for.
    std::function<std::function<bool(const Usuario &)>()> firma = [dialogo] {
        const NuevoUsuario datos = dialogo->datos();
        return std::function<bool(const Usuario &)>([datos](const Usuario &u) {
            if (datos.email)
                return u.email.compare(*datos.email, Qt::CaseInsensitive) == 0;
            return u.nombre == datos.nombre && u.rol == datos.rol;
        });
    };
    // The same one typed in a new dialog asks first while one may have landed.
    dialogo->guardia()->recordarEn([dialogo]() -> QString {
        // The key can be asked for when the dialog no longer exists; it is empty then.
        if (!dialogo)
            return {};
        const NuevoUsuario datos = dialogo->datos();
        // The key follows the same rule as the comparison above: the e-mail in lower case, so that
        // capitals make no difference, or else name and role joined by a line break.
        return u"usuario\n"_s +
               (datos.email ? datos.email->toLower() : datos.nombre + u'\n' + datos.rol);
    });
    // Connected before the dialog is awaited, so the first send is already covered.
    revisarEnPagina(
        dialogo->guardia(), this, [this] { return _errorDeCarga(); },
        reconocerAlta<Usuario>(
            lista, [](const Usuario &u) { return u.idUsuario; }, firma));
    const int resultado = co_await esperarDialogo(dialogo);
    // Read before the dialog is let go. The clean-up comes ahead of the checks below because a
    // cancelled dialog has to be deleted too.
    const bool porRevision = dialogo && dialogo->guardia()->guardadaPorRevision();
    if (dialogo)
        dialogo->deleteLater();
    if (!self || resultado != QDialog::Accepted)
        co_return;
    // Reloads first, so the new user can be on screen when the message appears. The page is
    // checked again because this is one more wait.
    co_await cargar();
    if (self)
        mostrarMensaje(this, porRevision ? GuardiaReenvio::textoGuardada() : u"Usuario creado"_s,
                       TipoMensaje::exito);
}

QCoro::Task<> UsuariosPage::editarUsuario(Usuario usuario)
{
    QPointer<UsuariosPage> self(this);
    const std::optional<CambiosUsuario> cambios =
        co_await pedirDialogo(new DialogoEditarUsuario(usuario, this),
                              &DialogoEditarUsuario::resultado);
    // No value means the dialog gave no changes, so nothing is sent.
    if (!self || !cambios)
        co_return;
    co_await _actualizarYRecargar(usuario.idUsuario, *cambios, u"Usuario actualizado"_s);
}

QCoro::Task<> UsuariosPage::_actualizarYRecargar(QString idUsuario, CambiosUsuario cambios,
                                                 QString textoExito)
{
    QPointer<UsuariosPage> self(this);
    // The failure comes back as a value instead of being thrown, so the check that the page still
    // exists runs before either outcome is handled.
    const std::exception_ptr falla =
        (co_await fallaDe(escrituraHecha(_servicio.actualizarUsuario(idUsuario, cambios)))).falla;
    if (!self)
        co_return;
    if (falla) {
        // _mensajeFalla starts its own reload when the outcome is unknown, so returning here
        // avoids a second one and the success message.
        _mensajeFalla(falla);
        co_return;
    }
    co_await cargar();
    if (self)
        mostrarMensaje(this, textoExito, TipoMensaje::exito);
}

QCoro::Task<> UsuariosPage::configurarPin(Usuario usuario)
{
    QPointer<UsuariosPage> self(this);
    const QString id = usuario.idUsuario;
    // The sending closure keeps this pointer into the page, so it depends on the page being alive;
    // the dialog that owns the closure is created as the page's child.
    UsuarioService *servicio = &_servicio;
    // A 2xx whose answer cannot be read is done.
    DialogoPinUsuario::Envio enviar = [servicio, id](AccionPin accion) {
        return accion.quitar ? escrituraHecha(servicio->quitarPin(id))
                             : escrituraHecha(servicio->establecerPin(id, accion.pin));
    };
    QPointer<DialogoPinUsuario> dialogo = new DialogoPinUsuario(usuario, std::move(enviar), this);
    // Landed when the reloaded user gained a PIN it lacked, or lost the one it had. A new PIN
    // over an old one cannot be told from the list: a new send then asks first.
    GuardiaReenvio::AlEnviar alEnviar = [this, id, dialogo] {
        // No value means that the user is not in the list, which is kept apart from a user without
        // a PIN.
        const auto tienePin = [this, id]() -> std::optional<bool> {
            for (const Usuario &u : usuarios())
                if (u.idUsuario == id)
                    return u.tienePin;
            return std::nullopt;
        };
        const bool quitar = dialogo && dialogo->resultado()->quitar;
        // The state before the send is taken here, once; the function returned below reads the
        // list again at each check and compares.
        const std::optional<bool> antes = tienePin();
        return GuardiaReenvio::Reconocer([tienePin, quitar, antes](int) {
            const std::optional<bool> ahora = tienePin();
            // Adding a PIN (quitar false) counts as saved when it went from false to true,
            // removing one (quitar true) when it went from true to false. Replacing a PIN starts
            // at true with quitar false, so it never matches, and neither does a user absent
            // before or after.
            const bool cambio = antes && ahora && *antes == quitar && *ahora == !quitar;
            return cambio ? Reconocimiento::guardada : Reconocimiento::noAparece;
        });
    };
    revisarEnPagina(
        dialogo->guardia(), this, [this] { return _errorDeCarga(); }, std::move(alEnviar));
    const int resultado = co_await esperarDialogo(dialogo);
    // Result and review flag are copied out before the dialog is deleted; both fall back to empty
    // values if it went away with the page.
    const std::optional<AccionPin> accion =
        dialogo ? dialogo->resultado() : std::optional<AccionPin>();
    const bool porRevision = dialogo && dialogo->guardia()->guardadaPorRevision();
    if (dialogo)
        dialogo->deleteLater();
    if (!self || resultado != QDialog::Accepted || !accion)
        co_return;
    mostrarMensaje(this,
                   porRevision
                       ? GuardiaReenvio::textoGuardada()
                       : (accion->quitar ? u"PIN de %1 eliminado"_s : u"PIN de %1 guardado"_s)
                             .arg(usuario.nombre),
                   TipoMensaje::exito);
}

QCoro::Task<> UsuariosPage::resetearPasswordUsuario(Usuario usuario)
{
    QPointer<UsuariosPage> self(this);
    const std::optional<QString> password = co_await pedirDialogo(
        new DialogoResetearPassword(usuario, this), &DialogoResetearPassword::resultado);
    if (!self || !password)
        co_return;
    const ResultadoEscritura resultado =
        co_await resultadoDe(_servicio.resetearPassword(usuario.idUsuario, *password));
    if (!self)
        co_return;
    // An outcome that is not done goes to _mensajeFalla, which also reloads if it is unknown.
    // Success only shows the message.
    if (!resultado.hecha())
        _mensajeFalla(resultado.falla);
    else
        mostrarMensaje(this, u"Contraseña de %1 restablecida"_s.arg(usuario.nombre),
                       TipoMensaje::exito);
}

QCoro::Task<> UsuariosPage::eliminarUsuario(Usuario usuario)
{
    QPointer<UsuariosPage> self(this);
    const bool confirmado = co_await confirmarEliminar(this, u"Eliminar usuario"_s, usuario.nombre);
    if (!self || !confirmado)
        co_return;
    const QString id = usuario.idUsuario;
    // Here absence is the sign of success: true once no loaded user has the id, which includes an
    // empty list. It looks at the list at the time of the call, so it can judge a reloaded one.
    std::function<bool()> eliminado = [this, id] {
        return std::none_of(usuarios().cbegin(), usuarios().cend(),
                            [&id](const Usuario &u) { return u.idUsuario == id; });
    };
    // Prepared before the request goes out, so that it is at hand if no clear answer comes back.
    // It is tied to _revisionEliminar, a member, and not to this one call.
    QPointer<GuardiaReenvio> revision = guardiaDeEscrituraSuelta(
        _revisionEliminar, this, [this] { return _errorDeCarga(); }, std::move(eliminado));
    const ResultadoEscritura resultado = co_await resultadoDe(_servicio.eliminarUsuario(id));
    if (!self)
        co_return;
    // Tested before hecha() so that an unknown outcome does not reach the branch below, which
    // offers to deactivate a user who may already be gone.
    if (resultado.desconocida()) {
        // Said in amber now; the reloaded list then shows whether the user is gone.
        if (revision)
            revision->terminar(resultado);
        else
            _mensajeFalla(resultado.falla);
        co_return;
    }
    if (!resultado.hecha()) {
        BarraMensaje *barra = mostrarFalla(this, resultado.falla, 8s);
        // The button can be pressed after this coroutine has ended, so its closure holds its own
        // copy of the user and a pointer that tells whether the page still exists.
        barra->agregarAccion(u"Desactivar"_s, [self, usuario] {
            if (self)
                lanzarSinEsperar(self->desactivarRapido(usuario));
        });
        co_return;
    }
    co_await cargar();
    if (self)
        mostrarMensaje(this, u"Usuario eliminado"_s, TipoMensaje::exito);
}

QString UsuariosPage::_errorDeCarga() const
{
    // The message is read only in the error state; in the others the empty text stands for "no
    // error".
    return _estado->estado() == EstadoCarga::Estado::error ? _estado->mensajeError() : QString();
}

QCoro::Task<> UsuariosPage::desactivarRapido(Usuario usuario)
{
    // Sets only the active flag and leaves the other fields as constructed. The change is sent at
    // once, without a dialog, along the same path as an edit.
    CambiosUsuario cambios;
    cambios.activo = false;
    co_await _actualizarYRecargar(usuario.idUsuario, cambios,
                                  u"%1 desactivado"_s.arg(usuario.nombre));
}

} // namespace tvx

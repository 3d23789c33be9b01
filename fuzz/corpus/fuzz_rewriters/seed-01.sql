select s.numero, s.ano, nvl(m.descricao, '') || ' - ' || s.obs as texto
from kelmo_mat.solicitacao_compra s
left join kelmo_mat.material m on m.codigo = s.material
/* Clausula WHERE */
where s.empresa = :empresa and s.data between :inicio and :fim
/* Clausula ORDER BY */
order by s.numero